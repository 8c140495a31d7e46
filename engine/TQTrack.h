#pragma once

#include "TQLoadingMode.h"
#include "TQDice.h"
#include "TQDiceMode.h"
#include "TQFilterType.h"
#include "TQGenerationSelection.h"
#include "TQRenderLock.h"
#include "TQSample.h"
#include "TQSequencerMode.h"
#include "TQTrackBase.h"
#include "TQTrackRender.h"
#include "TQTrackRoll.h"
#include "TQTrackRolls.h"
#include "TQTrackState.h"
#include "tqkListenerList.h"
#include "tqkReader.h"
#include "tqkWriter.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_events/juce_events.h>

#include <optional>

class TQTrackHost;
struct TQTrackTestAccess;

/** One of the eight live tracks, the model: its pattern, its settings (play and mixer
    settings, the user's flags and its appearance, read through getSettings()), its sample
    and dice. Its setters check each change, take the track lock, push it to the host and
    announce it to the listeners. The render plays it through its render face (getRender());
    its rolls (TQTrackRolls) work out new patterns from the values the track gives them, and
    its stored state (TQTrackStore) turns stored data into values: the track puts what they
    return in place under its lock and announces it. */
class TQTrack : public TQTrackBase,
                private TQSample::Track,
                private TQDice::Track,
                private TQTrackRender::Owner
{
    // Declared first, as the parts the members below are built and torn down around.
    TQTrackHost* manager;
    juce::AudioFormatManager* formatManager;
    std::atomic<std::uint8_t> index;

    // What applyFromRender cleared besides its own setting, for announceSetting to tell the
    // host: a solo that a mute cleared, a mute that a solo cleared.
    enum : std::uint8_t { soloClearedByRender = 1, muteClearedByRender = 2 };
    std::atomic<std::uint8_t> clearedByRender { 0 };

    TQTrackRender render { *this, *this };

public:
    class Listener
    {
    public:
        /** Calls that can wait for the message thread at once (see tqk::ListenerList): a state
            load from a host thread announces every setting and step, about a hundred, and
            the audio thread adds its loop restarts and each block's host automation. */
        static constexpr int queuedCallCapacity = 256;

        virtual ~Listener() = default;
        virtual void stepChanged (std::uint8_t /*track*/, std::uint8_t /*step*/) {}
        virtual void patternChanged (bool /*stepsOrJoins*/) {}
        virtual void rangeChanged (std::uint8_t, const TQTrackRange&) {}
        virtual void quantizationChanged (std::uint8_t, TQNoteLength) {}
        virtual void shuffleChanged (std::uint8_t, double) {}
        virtual void volumeChanged (std::uint8_t, double) {}
        virtual void panChanged (std::uint8_t, double) {}
        virtual void infinityChanged (std::uint8_t, bool) {}
        virtual void infinityTimesChanged (std::uint8_t, std::uint8_t) {}
        virtual void loopRestarted (std::uint8_t, std::uint8_t /*passes*/) {}
        virtual void stepsRandomized (std::uint8_t) {}
        virtual void densityRandomized (std::uint8_t) {}
        virtual void pitchRandomized (std::uint8_t) {}
        virtual void volumeRandomized (std::uint8_t) {}
        virtual void panRandomized (std::uint8_t) {}
        virtual void soloChanged (std::uint8_t, bool) {}
        virtual void muteChanged (std::uint8_t, bool) {}
        virtual void lockTrackChanged (std::uint8_t, bool) {}
        virtual void lockStepsChanged (std::uint8_t, bool) {}
        virtual void linearGroupChanged (std::uint8_t, bool) {}
        virtual void chokeGroupChanged (std::uint8_t, std::uint8_t) {}
        virtual void sampleLockChanged (std::uint8_t, bool) {}
        virtual void temporarilyRandomChanged (std::uint8_t /*trackNumber*/, bool) {}
        virtual void previewedChanged (std::uint8_t, bool) {}
        virtual void delayChanged (std::uint8_t, double) {}
        virtual void tuneChanged (std::uint8_t, int) {}
        virtual void bypassChanged (std::uint8_t, TQSequencerMode, bool) {}
        virtual void colourIndexChanged (std::uint8_t, std::uint8_t /*newIndex*/, std::uint8_t /*previous*/) {}
        virtual void iconNameChanged (std::uint8_t, juce::String) {}
        virtual void tripletModeChanged (std::uint8_t, bool) {}
        virtual void samplePlaybackFinished (std::uint8_t) {}
        virtual void filterFrequencyChanged (std::uint8_t, float) {}
        virtual void filterResonanceChanged (std::uint8_t, float) {}
        virtual void filterTypeChanged (std::uint8_t, TQFilterType) {}
        virtual void filterActiveChanged (std::uint8_t, bool) {}
    };

    TQTrack (TQTrackHost& manager, juce::AudioFormatManager& formatManager, std::uint8_t index,
             TQPlayhead& playhead);
    ~TQTrack() override;

    //==============================================================================
    void prepareToPlay (int blockSize) override;

    /** The render's face of the track: its player and filter stage, the requests other
        threads make of the render and what the render reports. */
    TQTrackRender& getRender() noexcept               { return render; }
    const TQTrackRender& getRender() const noexcept   { return render; }

    /** Asks every other track of the same choke group to fade out. */
    void chokeOtherTracks() override;


    //==============================================================================
    // Step edits
    void setStep (std::uint8_t step, const Step& value);
    void setStepActive (std::uint8_t step, bool active);
    void setStepDensity (std::uint8_t step, std::uint8_t density) override;
    void setStepPitch (std::uint8_t step, std::uint8_t pitch) override;
    void setStepVolume (std::uint8_t step, std::uint8_t volume) override;
    void setStepPan (std::uint8_t step, std::int8_t pan) override;
    void setStepFlam (std::uint8_t step, std::uint8_t flam);
    void setStepLock (std::uint8_t step, bool locked);
    void resetStep (std::uint8_t step);

    // Whole pattern
    void erase();
    void loadPattern (const Pattern& pattern, bool applyFixedNotes);
    void setTemporarilyRandom (bool on, bool notify);

    // The parts of a temporary roll, for a roll of several tracks that backs every pattern
    // up before any of them is rolled: the copy of the pattern, its return (announced), and
    // the flag alone (announced when asked).
    void backUpPattern();
    void restoreBackedUpPattern();
    void setTemporarilyRandomFlag (bool on, bool notify);

    /** Replaces the pattern that ending a temporary roll brings back (a restored host state
        whose roll was in force when it was stored). */
    void setBackedUpPattern (const Pattern& pattern);

    /** The default join groups of both grids (4 straight, 3 triplet), announced. */
    void resetJoinGroups();
    void resetLockSteps();

    // Range and timing
    void setRange (const TQTrackRange& newRange, bool notify = true);
    void setRangeStart (std::uint8_t start, bool notify);
    void setRangeEnd (std::uint8_t end, bool notify);
    void setQuantization (TQNoteLength q, bool notify, bool fromHost);
    void setShuffle (double newShuffle, bool notify = true);
    void setDelay (double milliseconds);
    void setTune (int semitones);

    // Mixer and flags
    // Each announces its change; fromHost: the host set it, so it is not sent back.
    void setVolume (float newVolume, bool fromHost = false);
    void setPan (std::int8_t newPan, bool fromHost = false);
    void setMute (bool shouldMute, bool fromHost = false);
    void setSolo (bool shouldSolo, bool fromHost = false);
    void setLockTrack (bool locked, bool notify = true, bool fromHost = false);
    void setLockStepsModeActive (bool on);
    void setLinearGroupActive (bool on);
    void setChokeGroup (std::uint8_t group, bool notify = true);
    void setInfinity (bool on, bool notify);
    void setInfinityTimes (std::uint8_t times, bool notify);
    void setBypass (TQSequencerMode lane, bool bypassed);

    // Filter
    void setFilterFrequency (float hz, bool notify, bool fromHost);
    void setFilterResonance (float q, bool notify, bool fromHost);
    void setFilterType (TQFilterType type, bool notify = true);
    void setFilterActive (bool on, bool notify, bool fromHost);
    void resetFilter() override;

    /** The mixer and filter settings that host automation hands straight to the render. */
    enum class RenderSetting : std::uint8_t { volume, pan, mute, solo, cutoff, resonance, filterActive };

    /** On the audio thread, between blocks: stores a value where the render reads it (the
        settings and the filter stage), without any lock, as its setter would (a mute unsolos,
        a solo unmutes). True when it was stored (a non-finite value is dropped, and true
        too). Nobody is told: announceSetting does that. */
    bool applyFromRender (RenderSetting setting, float value) noexcept;

    /** On the message thread: announces a setting the render stored, as its setter would (the
        host is not told; a mute or solo also announces the other). */
    void announceSetting (RenderSetting setting);

    // Appearance, preview and lane rolls
    void setColourIndex (std::uint8_t newIndex);
    void setIconName (const juce::String& newName);
    void setPreviewed (bool on, std::uint8_t note, float velocity);
    void randomizeDensity (bool notify);
    void randomizePitch (bool notify);
    void randomizeVolume (bool notify);
    void randomizePan (bool notify);

    // Joins and triplet mode
    void setTripletMode (bool triplet);
    void setJoined (std::uint8_t first, std::uint8_t last);
    void separateSteps (std::uint8_t step);
    void separateAllSteps();
    void cycleStepJoin (std::uint8_t group, bool advance);

    // Pattern as a whole
    void reset();
    void copyFromOther (TQTrack* other, std::uint8_t fromGroup, std::uint8_t toGroup, std::uint8_t count, bool all);
    void shiftPattern (bool left);
    void fitPitchToScale();
    void randomizeSteps (bool notifyRandomized);
    /** A REMIX of the given steps in place (nothing on a locked track). */
    void remixPattern (Step* stepsToRemix, std::uint32_t mask);
    void generateTripletTemplate (Step* stepsToFill, std::uint8_t trackIndex)   { rolls.generateTripletTemplate (stepsToFill, trackIndex); }

    // Stored state and MIDI export
    /** Writes the track's elements into the writer's open container. */
    void saveState (tqk::Writer& writer);

    /** Reads the container the reader is on whole, then applies what the mode takes. Throws
        the reader's exceptions when a required element is missing or damaged, changing
        nothing. */
    void loadState (tqk::Reader& reader, LoadingMode mode);

    /** Loads the sample a stored path names, or clears the sample for "". A path that
        climbs out of its folder or names something that is not a regular file is reported
        missing. */
    void loadSampleFile (juce::String path);

    /** The sample part of the mode of checked stored data: the file (a disk check, and a
        load that cancels the pending one and starts a pool job), its window, fades and lock,
        the filter and tune. The caller holds no lock that the render takes. */
    void applyStoredSample (const TQTrackState::Data& data, LoadingMode mode);

    /** Everything else of the mode: dice, flags, play settings, appearance and pattern,
        through the setters; short work with no file or pool, so that a state load runs it
        under the processor's callback lock. */
    void applyStoredSettings (const TQTrackState::Data& data, LoadingMode mode);

    /** The one way every caller (a state or preset load, undo and redo) gives the track its
        sound: with the sample's lock lifted, the window as a whole (its start never limited
        by the end it replaces), both fades together, reverse and tune; the filter's values
        before its switch, so that a block between them never plays the old values; and the
        stored lock last. The sample's file is the caller's, before this. */
    void applySound (const TQTrackState::Sound& sound);

    /** Adds the notes of the pattern's range to the sequence; returns the length of its loop
        in ticks. */
    int createMidiSequence (juce::MidiMessageSequence& sequence);

    // The main roll: REMIX, or pattern and sound from a preset (see TQTrackRoll), and the
    // parts of a roll of several tracks in one undo step, as the dice entry points run it.

    /** One roll. A locked track, and REMIX on a track whose steps lane is locked, are left
        alone without a notification. The preset is read before the track lock is taken and
        the sample requested after it is released; the caller holds no lock that the render
        takes, except for REMIX (which reads nothing and waits for nothing). */
    void randomizeAll (TQDiceMode mode, TQGenerationSelection selection);

    /** Takes the pattern and/or sample from a preset: read first, applied under the track
        lock, the sample requested after it. The caller holds no lock that the render takes.
        A preset that cannot be read whole leaves the track exactly as it was. */
    void generateFromPreset (TQGenerationSelection selection, TQDiceMode mode, std::uint32_t mask);

    /** Bit i set when step i is free for this track: empty outside the linear group, else
        every step that no other grouped track plays (one track lock at a time). */
    std::uint32_t availabilityMask() const;

    /** Default steps and joins for a fresh pattern, keeping every locked step whole and the
        values of every lane the dice lock; a join group holding a locked step keeps its join.
        Nothing on a locked track. */
    void resetKeepingLockedSteps();

    /** Applies a prepared preset's pattern under the track lock, which the caller may hold
        already (a roll of several tracks). Bounded work on the track's own arrays: no file,
        no pool, no allocation. Not announced: the caller announces the roll. */
    void applyPresetPattern (const TQTrackRoll::PreparedPreset& prepared, std::uint32_t mask);

    /** Requests a prepared preset's sample, unless the track's sound is locked; no render
        lock held. */
    void requestPresetSample (const TQTrackRoll::PreparedPreset& prepared);

    /** Sets the tune back to 0 with its notification, whatever the sample's parameter lock
        (used by the sample when it drops its file or resets its parameters). */
    void resetTuneForSample() override;

    /** A copy of the whole pattern, taken under the track lock. */
    PatternState getPatternState() const;

    /** Puts a whole pattern in place under the track lock, as a stored pattern is applied:
        the values are taken as given, with none of the setters' checks or clean-up, and
        patternChanged and rangeChanged are announced. */
    void applyPatternState (const PatternState& state);

    /** Works out the REMIX that infinity plays at the next loop restart, so that the render
        only swaps it in (message thread; the owner's timer keeps it fresh while infinity is on). */
    void prepareInfinityRemix();

    /** Announces one changed step. */
    void notifyStepChanged (std::uint8_t step);

    /** A new position after a track swap, passed on to the sample and the dice. */
    void setIndex (std::uint8_t newIndex);

    std::uint8_t getIndex() const noexcept   { return index.load(); }

    /** The formats the track's sample is read with. */
    juce::AudioFormatManager& getFormatManager() const noexcept   { return *formatManager; }

    /** The loops played since the last infinity remix (written by the render). */
    std::uint8_t getInfinityCount() const noexcept { return render.getInfinityCount(); }

    /** The step the view shows as playing (written by the render). */
    std::uint8_t getPlayingStep() const noexcept   { return render.getPlayingStep(); }
    /** Whether the track's step clock runs (written by the render). */
    bool isRunning() const noexcept                { return render.isRunning(); }

    /** The peak levels of the last rendered block. */
    float getPeakLeft() const noexcept             { return render.getPeakLeft(); }
    float getPeakRight() const noexcept            { return render.getPeakRight(); }

    //==============================================================================
    /** The track's sample: its file, window, fades and playback, with setters of its own. */
    TQSample& getSample() noexcept               { return sample; }
    const TQSample& getSample() const noexcept   { return sample; }

    /** The track's dice: what its rolls keep and vary, with setters of its own. */
    TQDice& getDice() noexcept                   { return dice; }
    const TQDice& getDice() const noexcept       { return dice; }

private:
    TQSample sample;
    TQDice dice;

public:
    /** The track's listeners, told of every change (on the message thread). */
    void addListener (Listener* listener)      { listeners.add (listener); }
    void removeListener (Listener* listener)   { listeners.remove (listener); }

    /** The listener list, to read (the announcements waiting for the message thread). */
    const tqk::ListenerList<Listener>& getListeners() const noexcept   { return listeners; }

private:
    tqk::ListenerList<Listener> listeners;

public:

    /** Keeps the sample through random sample picks. */
    void setSampleLock (bool locked);

    //==============================================================================
    // What other parts of the program ask of the track beyond its setters, each taking the
    // track lock itself for as long as it needs it.

    /** The pattern that a temporary roll backed up, copied under the track lock. */
    Pattern getBackedUpPattern() const;

    /** The pattern that a temporary roll in force stands in for, copied under the track
        lock; nothing while no temporary roll is in force. */
    std::optional<Pattern> getTemporaryRollBackup() const;

    /** The pattern a record of the track keeps, copied under the track lock: the backed-up
        one while a temporary roll plays, else the steps; with the joins and the range. */
    PatternState getRecordedPattern() const;

    /** Puts join groups in place as given, with no check or notification: for a caller
        that loads a pattern just after it, which announces both. */
    void setJoinGroups (const JoinGroups& groups);

    /** Sets the range whether or not the track is locked (announced as setRange does). */
    void setRangeEvenIfLocked (const TQTrackRange& newRange);

    /** The settings of checked stored data (applyStoredSettings) in one hold of the track
        lock, the caller holding the callback lock; with temporaryBackup, the stored
        temporary roll goes on over its backup (a value in it) or the roll in force ends
        (none). Returns whether the roll's flag changed. */
    bool applyStoredSettingsAtOnce (const TQTrackState::Data& data, LoadingMode mode,
                                    const std::optional<Pattern>* temporaryBackup);

    /** Runs fn holding the track lock if it can be taken this moment (a thread that must
        not wait, as the render); false, without running it, when the lock is held
        elsewhere. */
    template <typename Fn>
    bool tryHoldingLock (Fn&& fn)
    {
        const TQRenderLock::ScopedTryLockType sl (lock);

        if (! sl.isLocked())
            return false;

        fn();
        return true;
    }

    /** Runs fn holding the track lock, for a reader that copies the pattern, the settings
        and the sound as one consistent whole (fn neither allocates nor waits). */
    template <typename Fn>
    void readConsistently (Fn&& fn) const
    {
        const TQRenderLock::ScopedLockType sl (lock);
        fn();
    }

    /** True when this thread holds the track lock. */
    bool isLockHeldByCurrentThread() const noexcept   { return lock.isHeldByCurrentThread(); }

private:
    friend struct TQTrackTestAccess;

    TQTrackRolls rolls;

    /** What a roll reads of the track beyond its pattern (the caller holds the track lock). */
    TQTrackRolls::Values rollValues() noexcept;

    /** A lane roll (density, pitch, volume or pan), announced. */
    void rollLane (TQSequencerMode lane, bool notify);

    /** Puts a rolled pattern's steps and joins in place, with no check or notification; the
        caller holds the track lock and announces the pattern itself. */
    void setRolledQuietly (const PatternState& rolled) noexcept   { steps = rolled.steps; joinGroups = rolled.joinGroups; }

    /** The steps that no other grouped track plays, from each one's active steps as
        activeSteps gives them; 0 outside the linear group. */
    template <typename ActiveSteps> std::uint32_t groupMask (ActiveSteps&& activeSteps) const;

    /** availabilityMask from the other grouped tracks' patterns as the render plays them:
        takes no lock (renderer only). */
    std::uint32_t playedAvailabilityMask() const noexcept;

    /** Sets the lock flag alone: no notification, no lock taken. For settings that are taken
        over whether or not the track is locked; the caller lifts the flag and puts it back,
        holding the track lock. */
    void setLockTrackQuietly (bool locked) noexcept   { settings.setTrackLocked (locked); }

    /** Each stores one value alone, with no check, host push, lock or notification: for a
        caller that copies settings over from another track under the track lock and
        announces them itself. */
    void setQuantizationQuietly (TQNoteLength q) noexcept   { settings.setQuantization (q); }
    void setShuffleQuietly (double shuffle) noexcept         { settings.setShuffle (shuffle); }
    void setDelayQuietly (int milliseconds) noexcept         { settings.setDelay (milliseconds, playhead->getSampleRate()); }

    /** The join groups as given, with no check or notification; the caller holds the track
        lock and announces the pattern itself. */
    void setJoinGroupsQuietly (const JoinGroups& groups) noexcept   { joinGroups = groups; }

    /** The whole pattern as given, with no check or notification; the caller holds the track
        lock and announces the pattern itself. */
    void setStepsQuietly (const Pattern& pattern) noexcept   { steps = pattern; }

    TQRenderLock& getTrackLock() noexcept override   { return lock; }

    bool isTrackLockedForDice() const noexcept override   { return settings.isTrackLocked(); }
    const Step& getStepForDice (std::uint8_t step) const noexcept override   { return getStep (step); }
    void getLinearGroupSteps (std::uint32_t& freeSteps, int& groupSize) const override;

    // What the render asks of the track (TQTrackRender::Owner).
    int getMidiOutputChannel() const noexcept override;
    bool isSamplePlayingInWindow() override   { return sample.isPlayingInWindow(); }
    bool isCueHeld() const noexcept override;
    bool tryApplyInfinityRemix() override;
    void announceLoopRestarted() override;
    void announceTemporaryRollEnded() override;
    void announceSamplePlaybackFinished() override;

    template <typename Fn>
    void notify (Fn&& fn)   { listeners.call (std::forward<Fn> (fn)); }

    /** Announces a change of the steps or joins. */
    void notifyPattern();

    Pattern backupSteps;

    void pushToHost (int parameterIndex, float value, bool fromHost);

    /** A change as the host is told of it: its parameter and the value it takes there. No
        parameter, or a change the host made itself, tells the host nothing. */
    struct HostValue
    {
        // Constructors rather than member initializers: a default argument of the enclosing
        // class takes one, which some compilers refuse before the class is complete.
        HostValue() noexcept : parameter (-1), value (0.0f), fromHost (false) {}
        HostValue (int p, float v, bool h) noexcept : parameter (p), value (v), fromHost (h) {}

        int parameter;
        float value;
        bool fromHost;
    };

    /** What most setters do once the value is checked, the caller holding the lock that the
        setting needs: the value stored (by the settings' own store, or by one of the track's
        that also passes it on), sent to the host, then announced when asked. The listener
        call carries what readBack reads from the settings when the call is delivered, or
        the value itself without a readBack. */
    template <auto store, auto announce, auto readBack = nullptr, typename Value>
    void storeSetting (const Value& value, HostValue host = {}, bool shouldNotify = true);

    // Stores that pass the value on: the filter's to its stage, the quantization to the
    // triplet grid, the infinity switch to its loop count.
    void storeCutoff (float hz);
    void storeResonance (float q);
    void storeFilterType (std::uint8_t type);
    void storeFilterActive (bool on);
    void storeQuantization (TQNoteLength q);
    void storeInfinity (bool on) noexcept;
    bool isValidStep (std::uint8_t step) const noexcept   { return step < numSteps; }
    void storeRange (TQTrackRange newRange);

    JUCE_DECLARE_NON_COPYABLE (TQTrack)
};
