#pragma once

#include "TQDiceMode.h"
#include "TQGenerationSelection.h"
#include "TQPopups.h"
#include "TQSequencerMode.h"
#include "tqkThreadPool.h"
#include "tqkWriter.h"

#include <juce_audio_utils/juce_audio_utils.h>

#include <array>
#include <cstdint>
#include <optional>

class TQPlayhead;
class TQSample;
class TQTrack;

/*  What the tracks, the content library and the performance managers need of the session
    that owns them, one role each: a part takes the narrowest role that holds what it uses.
    The manager implements them all (as TQSession); nothing below the manager knows the
    manager. The shared roles are virtual bases, so that the session holds each once. */

/** The playhead that the tracks share. */
class TQPlayheadHost
{
public:
    virtual ~TQPlayheadHost() = default;

    virtual TQPlayhead& getPlayhead() noexcept = 0;
};

/** The eight live tracks and the playhead they share. */
class TQTracks : public virtual TQPlayheadHost
{
public:
    static constexpr int numTracks = 8;

    /** The live track at that index, or null outside 0 to 7. */
    virtual TQTrack* getTrack (int index) const noexcept = 0;
};

/** Where background work runs and how it reports: the pool, the popups and the cache of
    the sample thumbnails. */
class TQSessionServices
{
public:
    virtual ~TQSessionServices() = default;

    virtual tqk::ThreadPool& getThreadPool() noexcept = 0;
    virtual TQPopups& getPopups() noexcept = 0;
    virtual juce::AudioThumbnailCache& getThumbnailCache() noexcept = 0;
};

/** The global settings that the dice read, and the rolls that they start. */
class TQRollSettings
{
public:
    virtual ~TQRollSettings() = default;

    virtual std::uint8_t getGlobalComplexityPercentage() const noexcept = 0;
    virtual std::uint8_t getSelectedTrack() const noexcept = 0;
    virtual bool getLockMidiOutputNotes() const noexcept = 0;
    virtual TQDiceMode getDiceMode() const noexcept = 0;
    virtual TQGenerationSelection getGenerationSelection() const noexcept = 0;
    virtual TQSequencerMode getSequencerMode() const noexcept = 0;
    virtual bool isAiActive() const noexcept = 0;

    /** True when any genre of the library is selected for A.I. rolls (message thread). */
    virtual bool isAnyGenreSelectedForAi() const = 0;

    /** Rolls one track (1 to 8) or all (0), in one undo step unless undoStep is false (a
        temporary roll); false when nothing was rolled. */
    virtual bool rollTracks (std::uint8_t trackNumber, bool useAi, TQDiceMode mode, TQGenerationSelection selection,
                             bool undoStep = true) = 0;

    /** The roll of a temporary randomisation of one track (1 to 8): a pattern that plays only
        while it is held, so it makes no undo step and is never autosaved. */
    virtual void randomizeTemporarily (std::uint8_t track, TQDiceMode mode) = 0;

    /** The key of the preset that a track's RANDOM (next picked) or SMART (random smart) roll
        takes, with its file; an empty key when there is none. */
    struct PresetChoice
    {
        juce::String key;
        juce::File file;
        bool fewCandidates = false;   // the picker had few presets to choose from
    };
    virtual PresetChoice takePresetForRoll (TQDiceMode mode, juce::Random& random) = 0;
};

/** What a track and its parts (dice, roll, sample, player, state, MIDI file transfer) need
    of the session that holds it. */
class TQTrackHost : public virtual TQTracks,
                    public virtual TQSessionServices,
                    public virtual TQRollSettings
{
public:
    /** Hands a value to the host parameter of that index (nothing without host parameters). */
    virtual void setValueNotifyingHost (int parameterIndex, float value) = 0;

    /** The stored MIDI channel byte of a track's output: 0 or 1 to 16 (audio thread: lock-free). */
    virtual int getMidiOutputChannel (int trackIndex) const noexcept = 0;

    /** The note of each track that MIDI import reads. */
    virtual std::array<std::uint8_t, numTracks> getMidiImportNotes() const = 0;

    /** True while a cued track keeps playing until its sample ends (audio thread). */
    virtual bool isCueHeld() const noexcept = 0;
};

/** What the content library needs of the tracks: the sample each one loads, whether a
    random pick leaves it alone, and how complex its pattern is; with the playhead and the
    background services. */
class TQContentHost : public virtual TQPlayheadHost,
                      public virtual TQSessionServices
{
public:
    /** The sample of the live track at that index, or null outside 0 to 7. */
    virtual TQSample* getTrackSample (int index) const noexcept = 0;

    /** Whether the live track at that index has its sample locked (false outside 0 to 7). */
    virtual bool isTrackSampleLocked (int index) const noexcept = 0;

    /** The complexity score of the pattern of the live track at that index (0 outside
        0 to 7). */
    virtual std::uint8_t getPatternComplexity (int index) const = 0;
};

/** The session's content as a whole, for the presets that store it. The session applies
    preset documents itself, after reading them from the library. */
class TQSessionState : public virtual TQContentHost,
                       public virtual TQRollSettings
{
public:
    /** The project (isPreset false) or preset content, written into a document. */
    virtual void saveState (tqk::Writer& writer, bool isPreset) = 0;

    /** Ends a running preset preview, as the preview itself does when it is given no key:
        the state from before it comes back (nothing while none runs). */
    virtual void endPresetPreview() = 0;

    virtual void setAiActive (bool on) = 0;
    virtual void setDiceMode (TQDiceMode mode) = 0;
};

/** The mix over the tracks that undo restores: the master volume and the performance flags. */
class TQMix : public virtual TQTracks
{
public:
    /** The master volume, 0 to 1; a setter given another value stores it brought into range
        and, unless it comes from the host, echoes it to host parameter 0. */
    virtual float getMasterVolume() const noexcept = 0;
    virtual void setMasterVolume (float newVolume, bool fromHost = false) = 0;

    /** The performance cue flags of the eight tracks and the nine solo flags (0 all
        sequencers, 1 to 8 the tracks); all clear without a processor. */
    virtual void getPerformanceFlags (std::array<bool, numTracks>& cue, std::array<bool, numTracks + 1>& solo) const = 0;
};

/** What the host's and the program's controls change: the mix and the rolls. */
class TQControlsHost : public virtual TQMix,
                       public virtual TQRollSettings
{
};

/** Every role at once: the manager. */
class TQSession : public TQTrackHost,
                  public TQSessionState,
                  public TQControlsHost
{
};
