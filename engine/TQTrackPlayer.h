#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>
#include <cstdint>

class TQTrackBase;
struct TQStepClock;

/** The audio-thread part of a track: its step clock, the notes it starts on the voice, the
    gains of mute, preview and choke, and the MIDI of its notes. It renders the track's
    pattern as the editing side last handed it over and the settings as they are at each
    block, without taking the track lock, and its state belongs to the rendering thread:
    other threads reach it only through requests that the next block takes in.

    The live tracks and the offline render share this one clock. An offline player has no
    live track behind it: it sends no MIDI, takes no preview, plays no infinity remix and
    shows no playing step or meters; it reads its clock from the playhead it was given. */
class TQTrackPlayer
{
public:
    /** What the render asks of the live track it plays, besides the pattern and settings
        every track has: its MIDI channel, the preview the message thread asked for, the
        infinity remix and its count, and the reports and announcements of what it played. */
    class LiveTrack
    {
    public:
        virtual ~LiveTrack() = default;

        /** The track's MIDI output channel as the settings hold it (0: the default). */
        virtual int getMidiOutputChannel() const noexcept = 0;

        virtual bool takePreviewRelease() noexcept = 0;
        virtual bool takePreviewRequest (std::uint8_t& note, float& velocity) noexcept = 0;

        virtual std::uint8_t countLoopForInfinity() noexcept = 0;
        virtual void resetInfinityCount() noexcept = 0;
        /** The infinity re-roll at a loop restart, made only when the track lock is free this
            moment (the remix writes the track's own pattern, which the editing threads guard
            with it); false when it is held elsewhere. */
        virtual bool tryApplyInfinityRemix() = 0;

        virtual void reportRunning (bool clockRuns) noexcept = 0;
        virtual void reportPlayingStep (std::uint8_t step) noexcept = 0;
        virtual void reportPeaks (float left, float right) noexcept = 0;

        virtual void announceLoopRestarted() = 0;
        virtual void announceTemporaryRollEnded() = 0;
        virtual void announceSamplePlaybackFinished() = 0;

        /** True when the sample plays inside its window. */
        virtual bool isSamplePlayingInWindow() = 0;
        /** True while a cue is held. */
        virtual bool isCueHeld() const noexcept = 0;
    };

    /** The player of a live track: track is the same object as live. */
    TQTrackPlayer (TQTrackBase& track, LiveTrack& live);

    /** How an offline track differs from a live one. */
    struct Offline
    {
        /** With kept tails: the position after which no new note starts, so that only the
            sounding voice rings out (-1: the clock runs to the end). */
        std::int64_t clockEnd = -1;
    };

    TQTrackPlayer (TQTrackBase& track, Offline settings);

    /** The gain ramps at a new sample rate (message thread, before playback). */
    void prepare (double sampleRate);

    /** A block of the track in two parts around the track's filter, so that the processor
        can run the filters of all tracks side by side:
        renderVoice renders the step clock, the notes and the gains into the track buffer and
        the notes into midi (false: nothing rendered, skip the rest); then the filter; then
        finish applies volume and pan and measures the peaks. */
    bool renderVoice (const juce::AudioSourceChannelInfo& info, juce::MidiBuffer& midi, bool& wasPlaying);
    void finish (const juce::AudioSourceChannelInfo& info, bool wasPlaying);

    /** Whether mute, solo and the transport let the track be heard; it fades over 50 ms. */
    void setAudible (bool audible) noexcept;

    //==============================================================================
    // What the track and the managers ask of the clock, from any thread: taken in when the
    // track next renders.

    /** The pattern follows the playhead again, as after a retrigger: step one on the bar. */
    void followPlayhead() noexcept                  { followRequested.store (true, std::memory_order_release); }

    /** The note this track's MIDI output holds, as the render last sent it: false when none
        sounds. */
    bool getSoundingNote (int& channel, int& noteNumber) const noexcept
    {
        const auto note = soundingNote.load (std::memory_order_acquire);
        channel = (int) (note >> 8 & 0xff);
        noteNumber = (int) (note & 0x7f);
        return note != 0;
    }

    //==============================================================================
    // The renderer's own.

    /** True while the step clock runs (the transport plays). */
    bool isRunning() const noexcept                 { return running; }

    /** The step the clock is on. */
    std::uint8_t getCurrentStep() const noexcept    { return currentStep; }

    /** True while a preview note plays on the voice. */
    bool isPreviewPlaying() const noexcept          { return previewPlaying; }

    /** The next render starts at this volume instead of ramping up from silence. */
    void startAtVolume (float volume) noexcept      { lastVolume = volume; }

    /** The offline setting (see Offline). */
    void setClockEnd (std::int64_t position) noexcept   { clockEnd = position; }

    /** Another track of the choke group cuts this one; it fades itself out when it next
        renders (any thread). */
    void requestChoke() noexcept                    { chokeRequested = true; }

    /** Off, the render walks every sample instead of jumping from one step event to the
        next; the output is the same (kept to check just that). */
    void setStepLookAhead (bool on) noexcept        { stepLookAhead = on; }

    /** Moves the clock's sample count since the start, to try long runs quickly. */
    void setSamplesSinceStart (std::int64_t samples) noexcept   { samplesSinceStart = samples; }

private:
    //==============================================================================
    // The step clock
    bool running = false;
    std::uint8_t currentStep = 0;
    double lastStepPhase = 0.0;
    double lastNotePhase = 0.0;
    std::int64_t lastStepCounter = 0;
    std::uint8_t joinCount = 0;
    std::int64_t samplesSinceStart = 0;
    std::int16_t playOffset = 0;

    /** The render jumps from one step event to the next; off, it walks every sample, which
        gives the same output (kept to check just that). */
    bool stepLookAhead = true;

    // Notes, gains and preview
    bool noteSounding = false;
    juce::MidiMessage lastNoteOn;
    bool previewPlaying = false;
    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear> outputGain;
    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear> previewGain;
    float lastVolume = 0.0f;

    /** The offline setting (see Offline); -1 for a live track. */
    std::int64_t clockEnd = -1;

    /** Set by another track of the choke group; the render takes it. */
    std::atomic<bool> chokeRequested { false };

    // Requests of other threads, taken in at the start of a block.
    std::atomic<bool> followRequested { false };

    /** The range changes of the pattern played, as far as the clock has kept its step
        through them (see TQTrackBase::PlayedPattern). */
    std::uint32_t rangeMovesTaken = 0;

    /** The note held, for other threads: channel << 8 | note number, 0 for none. */
    std::atomic<std::uint32_t> soundingNote { 0 };

    void takeRequests() noexcept;
    void realign (std::uint8_t first, std::uint8_t last) noexcept;
    bool renderVoiceNow (const juce::AudioSourceChannelInfo& info, juce::MidiBuffer& midi, bool& wasPlaying);

    // The voice around the clock: a choke and the tail of a cut voice at the block's start,
    // a preview the message thread asked for, the gains and the rest of the voice at its
    // end, the fade when the transport stops and the end of a released preview.
    void beginVoiceRun (const juce::AudioSourceChannelInfo& info);
    void takePreview (const juce::AudioSourceChannelInfo& info);
    void finishVoiceRun (const juce::AudioSourceChannelInfo& info);
    void stopWithTransport (const juce::AudioSourceChannelInfo& info, juce::MidiBuffer& midi);
    void endPreviewFade (const juce::AudioSourceChannelInfo& info);

    // The step clock over a block: sample by sample, or from one step event to the next.
    struct BlockGrid;
    void runStepClock (const juce::AudioSourceChannelInfo& info, juce::MidiBuffer& midi, double cellLength);
    /** The clock at sample i of the block; the last sample it passed (past i when it jumped ahead). */
    int clockSample (const juce::AudioSourceChannelInfo& info, juce::MidiBuffer& midi, const BlockGrid& grid, int i);
    void startStep (const juce::AudioSourceChannelInfo& info, juce::MidiBuffer& midi, const BlockGrid& grid,
                    const TQStepClock& at, int i, std::uint8_t step, int joined);
    /** The pattern starts again from its first step: the infinity count and remix. */
    void restartLoop();
    /** The repeats and the flam hit of the note that sounds. */
    void playRepeat (const juce::AudioSourceChannelInfo& info, juce::MidiBuffer& midi, const BlockGrid& grid,
                     const TQStepClock& at, int i, int joined, double notePhase);
    /** The sample just before the next step event, when nothing happens until it; else i. */
    int skipToNextEvent (const juce::AudioSourceChannelInfo& info, const BlockGrid& grid,
                         const TQStepClock& at, int i, int joined, double notePhase);
    double flamPointOf (const BlockGrid& grid, int flamMs, int hits, int joined, double partLength) const;
    int hitsOf (std::uint8_t density, int stepIndex) const noexcept;
    /** True when the sample of a held cue has just ended, to be announced after the block. */
    bool finishNow (const juce::AudioSourceChannelInfo& info, bool wasPlaying);
    bool applyInfinityRemix();
    void announcePlaybackFinished();
    int midiChannel() const noexcept;
    void sendNoteOff (juce::MidiBuffer& midi, int samplePosition);
    void sendNoteOn (juce::MidiBuffer& midi, int samplePosition, bool halve);
    static void applySmoothedGain (juce::AudioBuffer<float>& buffer, int start, int numSamples,
                                   juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear>& gain);
    void updatePlayingStep (double cellLength);

    TQTrackBase& track;
    LiveTrack* live;   // null for an offline track

    JUCE_DECLARE_NON_COPYABLE (TQTrackPlayer)
};
