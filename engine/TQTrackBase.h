#pragma once

#include "TQAudioSource.h"
#include "TQPlayhead.h"
#include "TQRenderLock.h"
#include "TQSampleBase.h"
#include "TQTrackSettings.h"
#include "TQTrackVoice.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>

/** A track's play range: first and last step played, start never after end. */
struct TQTrackRange
{
    std::uint8_t start = 0;
    std::uint8_t end = 31;

    // Only a named range takes an assignment: writing into the copy that getRange() returns
    // would change nothing, so it does not compile.
    TQTrackRange& operator= (const TQTrackRange&) & = default;

    bool operator== (const TQTrackRange& o) const noexcept   { return start == o.start && end == o.end; }
    bool operator!= (const TQTrackRange& o) const noexcept   { return ! operator== (o); }
};

/** What both renderers of a track need: the 32 steps, the play settings, the sample voice
    and the buffer that holds the faded tail of a cut voice. */
class TQTrackBase
{
public:
    /** One step: nine bytes, copied as they are. */
    struct Step
    {
        bool active = false;
        std::uint8_t density = 0;
        std::uint8_t pitch = 60;
        std::uint8_t flam = 0;
        std::uint8_t volume = 100;
        std::int8_t pan = 0;
        bool lock = false;
        std::uint8_t joinStart = 0;
        std::uint8_t joinEnd = 0;

        bool operator== (const Step& o) const noexcept
        {
            return active == o.active && density == o.density && pitch == o.pitch && flam == o.flam
                && volume == o.volume && pan == o.pan && lock == o.lock
                && joinStart == o.joinStart && joinEnd == o.joinEnd;
        }

        bool operator!= (const Step& o) const noexcept   { return ! operator== (o); }
    };

    static constexpr int numSteps = 32;

    /** The most MIDI messages one block of a track's render carries: a note-off and a note-on
        for each step that starts in it, for blocks as long as two loops of every step. */
    static constexpr int maxMessagesPerBlock = 4 * numSteps;

    using Pattern = std::array<Step, numSteps>;

    /** The join group sizes of the straight and the triplet grid. */
    using JoinGroups = std::array<std::array<std::uint8_t, 8>, 2>;

    /** The join groups of a new or reset pattern: groups of four steps on the straight grid,
        of three on the triplet grid. */
    static constexpr JoinGroups defaultJoinGroups { { { 4, 4, 4, 4, 4, 4, 4, 4 }, { 3, 3, 3, 3, 3, 3, 3, 3 } } };

    /** Join groups read from a document: a size that the grid cannot have (1 to 4 straight,
        1 or 3 triplet) takes its default. */
    static JoinGroups validJoinGroups (const JoinGroups& stored) noexcept;

    /** A track's whole pattern as one value: its steps, join groups and play range. */
    struct PatternState
    {
        Pattern steps;
        JoinGroups joinGroups;
        TQTrackRange range;

        bool operator== (const PatternState& o) const noexcept
        {
            return steps == o.steps && joinGroups == o.joinGroups && range == o.range;
        }

        bool operator!= (const PatternState& o) const noexcept   { return ! operator== (o); }
    };

    /** What the render plays, handed over as one value: the pattern, the grid it is played
        on (the note length and the triplet switch, which come with the range and joins they
        rescale), and a count of the range changes that keep the playing step in place, so
        that the clock moves its step with the range it arrives with. */
    struct PlayedPattern : PatternState
    {
        TQNoteLength quantization = TQPlayhead::sixteenthNote;
        bool triplet = false;
        std::uint32_t rangeMoves = 0;
    };

    /** The last playable step, straight and in triplet mode. */
    static constexpr std::array<std::uint8_t, 2> maxLastStep { 31, 23 };

    static constexpr std::array<int, 6> densityHits { 1, 2, 3, 4, 6, 8 };
    static constexpr int crossfadeLength = TQTrackVoice::crossfadeLength;
    static constexpr double gainRampSeconds = 0.05;

    explicit TQTrackBase (TQPlayhead& playhead);
    virtual ~TQTrackBase();

    virtual void prepareToPlay (int blockSize);
    virtual void releaseResources();

    /** Plays the step's note (or, without a step, the preview note at the given velocity)
        from offset inside the render range, crossfading a voice that is still sounding over
        16 samples. The voice's run of the range is left open from the crossfade on: the
        renderer finishes it before anything else reads the range. */
    void triggerVoice (const juce::AudioSourceChannelInfo& info, int offset, bool halve,
                       const Step* step, std::uint8_t note, float velocity);

    /** Asks the other tracks of this track's choke group to fade out (the render, when a
        note of this track starts). */
    virtual void chokeOtherTracks() {}

    /** Starts the sounding voice's fade to silence when the track next renders (any thread). */
    void requestVoiceFadeOut() noexcept   { voiceFadeOutRequested.store (true, std::memory_order_release); }

    /** The complexity score 0 to 5 of a pattern over its play range. */
    static std::uint8_t computeComplexity (const Pattern& steps, TQTrackRange range);

    /** Gain of a step velocity: 24 dB of range, silent at the bottom. */
    static float velocityToGain (int velocity) noexcept;

    /** The transport the track plays to, to read. */
    const TQPlayhead& getPlayhead() const noexcept   { return *playhead; }

protected:
    TQPlayhead* playhead;

public:
    /** The sample that the voice plays. */
    const TQSampleBase* getVoiceSample() const noexcept   { return voice.sample; }

    /** The voice as the render plays it: triggerVoice starts its notes, the player renders
        the rest of each block through it (renderer only). */
    TQTrackVoice& getRenderVoice() noexcept   { return voice; }

    /** The play and mixer settings and the user's flags, to read; the track's setters
        change them. */
    const TQTrackSettings& getSettings() const noexcept   { return settings; }

    /** The 32 steps and the play range, to read; the track's setters change them. The render
        reads them too: a reader on another thread holds the track lock while it looks. */
    const Pattern& getSteps() const noexcept   { return steps; }
    TQTrackRange getRange() const noexcept     { return range; }

    /** The join group sizes, to read; the join edits change them. Like the steps, a reader on
        another thread holds the track lock while it looks. */
    const JoinGroups& getJoinGroups() const noexcept   { return joinGroups; }

    /** The pattern as the render plays it, with its grid: its own copy, taken in at the start
        of each block from what the editing side handed over last (renderer only). */
    const PlayedPattern& getPlayedPattern() const noexcept   { return playedPattern; }

    /** Takes in the pattern that the editing side handed over last; true when there was a
        newer one (renderer only; never waits). */
    bool takePublishedPattern() noexcept;

    /** Plays a pattern at once, ahead of the editing side, which is to put the same pattern
        in place soon (a snapshot recalled from a key); the grid and the range moves stay as
        the render has them, and the next hand-over replaces it all (renderer only; never
        waits). */
    void playPatternAhead (const PatternState& pattern) noexcept
    {
        static_cast<PatternState&> (playedPattern) = pattern;
    }

    /** While one lives, the pattern edits made on the track reach the render together, in
        one hand-over when the last one ends: a state load, an undo, a snapshot recall or a
        roll is never heard half applied (editing side, not holding the track lock). */
    class PatternBatch
    {
    public:
        explicit PatternBatch (TQTrackBase& t) noexcept : track (t)   { ++track.batchDepth; }

        ~PatternBatch()
        {
            --track.batchDepth;
            const TQRenderLock::ScopedLockType sl (track.lock);   // letting it go hands the pattern over
        }

    private:
        TQTrackBase& track;
        JUCE_DECLARE_NON_COPYABLE (PatternBatch)
    };

    /** True once, after another thread asked the voice to fade out (renderer only). */
    bool takeVoiceFadeOutRequest() noexcept
    {
        return voiceFadeOutRequested.load (std::memory_order_relaxed)
            && voiceFadeOutRequested.exchange (false, std::memory_order_acq_rel);
    }

    const Step& getStep (int index) const noexcept
    {
        jassert (juce::isPositiveAndBelow (index, numSteps));
        return steps[(size_t) index];
    }

protected:
    /** Guards the pattern, the settings' writers and the sample against each other on the
        threads that edit them, each hold short and allocation-free. The render never waits
        for it: each time a hold ends, the pattern as it then is goes to the render
        (publishPattern), which plays its own copy (getPlayedPattern). */
    TQRenderLock lock;

    /** The sample that the voice plays: the renderer's own, set once while it is built. */
    void setVoiceSample (TQSampleBase& s) noexcept   { voice.sample = &s; }

    TQTrackSettings settings;
    Pattern steps;
    TQTrackRange range;
    JoinGroups joinGroups = defaultJoinGroups;

    /** Hands the pattern as it now is to the render, with the note length and triplet switch
        of the settings, if any of it changed since the last time. The editing side calls it
        holding the track lock (every release of the lock does), or with the track not yet
        rendering. */
    void publishPattern() noexcept;

    /** The range is changing: the render keeps its step in place when the new range reaches
        it (the caller holds the track lock). */
    void keepStepThroughRangeChange() noexcept   { ++rangeMoves; }

private:
    TQTrackVoice voice;

    // Three copies of the pattern handed from the editing side to the render without either
    // waiting: the editing side writes its back copy and swaps it with the middle one, the
    // render swaps its front copy with the middle one when that is newer.
    static constexpr std::uint8_t newerBit = 4;
    std::array<PlayedPattern, 3> patternCopies {};
    std::uint8_t backCopy = 0;                            // editing side, under the lock
    std::atomic<std::uint8_t> middleCopy { 1 };
    std::uint8_t frontCopy = 2;                           // renderer
    std::uint32_t rangeMoves = 0;                         // editing side, under the lock
    PlayedPattern lastPublished {};                       // editing side, under the lock
    PlayedPattern playedPattern {};                       // renderer

    /** The pattern and grid as the editing side now holds them. */
    PlayedPattern currentPattern() const noexcept;

    std::atomic<bool> voiceFadeOutRequested { false };
    std::atomic<int> batchDepth { 0 };

    JUCE_DECLARE_NON_COPYABLE (TQTrackBase)
};
