#pragma once

#include "TQTrackEffects.h"
#include "TQTrackPlayer.h"

#include <atomic>
#include <cstdint>

class TQTrackBase;

/** The render's face of a live track: its player and filter stage, which play the pattern
    the editing side last handed over with the settings and the sound as they are at each
    block, and what the render reports to the views (the playing step, the meters, the
    loops counted towards infinity) and takes in from the message thread (the preview
    note). It holds no part of the model: the few things a block asks of the track beyond
    the published pattern go through the Owner. */
class TQTrackRender : private TQTrackPlayer::LiveTrack
{
public:
    /** What a block asks of the track it plays beyond the published pattern, settings and
        sound: its MIDI channel, the cue state, the infinity re-roll and the announcements of
        what it played. */
    class Owner
    {
    public:
        virtual ~Owner() = default;

        /** The track's MIDI output channel as the settings hold it (0: the default). */
        virtual int getMidiOutputChannel() const noexcept = 0;
        /** True when the sample plays inside its window. */
        virtual bool isSamplePlayingInWindow() = 0;
        /** True while a cue is held. */
        virtual bool isCueHeld() const noexcept = 0;

        /** The infinity re-roll at a loop restart, made only when the track lock is free this
            moment; false when it is held elsewhere. */
        virtual bool tryApplyInfinityRemix() = 0;

        /** The loop started again from the first step of the range, with the loops counted
            towards the infinity re-roll. */
        virtual void announceLoopRestarted() = 0;
        /** An infinity re-roll ended the temporary roll's pattern. */
        virtual void announceTemporaryRollEnded() = 0;
        /** The sample of a held cue has played to its end. */
        virtual void announceSamplePlaybackFinished() = 0;
    };

    TQTrackRender (TQTrackBase& track, Owner& owner);

    /** The gain ramps, the filter and its block size at a new sample rate (message thread,
        before playback). */
    void prepare (double sampleRate, int blockSize);

    /** The audio-thread player: step clock, voice triggers, gains, choke (renderer only,
        apart from its requests). */
    TQTrackPlayer& getPlayer() noexcept                      { return player; }
    const TQTrackPlayer& getPlayer() const noexcept          { return player; }

    /** The filter stage the processor runs between the two halves of the player's block;
        the track's filter setters store their requests in it. */
    TQTrackEffects& getFilterStage() noexcept                { return effects; }
    const TQTrackEffects& getFilterStage() const noexcept    { return effects; }

    //==============================================================================
    // Requests from any thread, taken in when the track next renders.

    /** The pattern follows the playhead again, as after a retrigger. */
    void followPlayhead() noexcept                           { player.followPlayhead(); }

    /** Another track of the choke group cuts this one. */
    void requestChoke() noexcept                             { player.requestChoke(); }

    /** The note this track's MIDI output holds, as the render last sent it. */
    bool getSoundingNote (int& channel, int& noteNumber) const noexcept   { return player.getSoundingNote (channel, noteNumber); }

    /** Asks for the preview note (on) or lets it go; the render turns it into its gain
        changes, so that the smoothed gain is only ever touched by the audio thread. */
    void requestPreview (bool on, std::uint8_t note, float velocity) noexcept;

    /** The infinity count starts again (the switch was turned on). */
    void restartInfinityCount() noexcept                     { infinityCount = 0; }

    //==============================================================================
    // What the render reports, for the views.

    /** The loops played since the last infinity remix. */
    std::uint8_t getInfinityCount() const noexcept           { return infinityCount.load(); }
    /** The step the view shows as playing. */
    std::uint8_t getPlayingStep() const noexcept             { return playingStep.load(); }
    /** Whether the track's step clock runs. */
    bool isRunning() const noexcept                          { return running.load(); }
    /** The peak levels of the last rendered block. */
    float getPeakLeft() const noexcept                       { return peakLeft.load(); }
    float getPeakRight() const noexcept                      { return peakRight.load(); }

private:
    friend struct TQTrackTestAccess;

    int getMidiOutputChannel() const noexcept override       { return owner.getMidiOutputChannel(); }
    bool isSamplePlayingInWindow() override                  { return owner.isSamplePlayingInWindow(); }
    bool isCueHeld() const noexcept override                 { return owner.isCueHeld(); }

    bool takePreviewRelease() noexcept override              { return previewReleaseRequested.exchange (false); }
    bool takePreviewRequest (std::uint8_t& note, float& velocity) noexcept override;

    std::uint8_t countLoopForInfinity() noexcept override;
    void resetInfinityCount() noexcept override              { infinityCount = 0; }
    bool tryApplyInfinityRemix() override                    { return owner.tryApplyInfinityRemix(); }

    void reportRunning (bool clockRuns) noexcept override       { running = clockRuns; }
    void reportPlayingStep (std::uint8_t step) noexcept override { playingStep = step; }
    void reportPeaks (float left, float right) noexcept override;

    void announceLoopRestarted() override                    { owner.announceLoopRestarted(); }
    void announceTemporaryRollEnded() override               { owner.announceTemporaryRollEnded(); }
    void announceSamplePlaybackFinished() override           { owner.announceSamplePlaybackFinished(); }

    Owner& owner;
    TQTrackPlayer player;
    TQTrackEffects effects;

    // Written by the render, read by the views.
    std::atomic<std::uint8_t> infinityCount { 0 };
    std::atomic<std::uint8_t> playingStep { 0 };
    std::atomic<bool> running { false };
    std::atomic<float> peakLeft { 0.0f };
    std::atomic<float> peakRight { 0.0f };

    // A preview asked for by the message thread, which the render turns into its gain changes.
    std::atomic<bool> previewRequested { false };
    std::atomic<bool> previewReleaseRequested { false };
    std::atomic<std::uint8_t> previewNote { 60 };
    std::atomic<float> previewVelocity { 1.0f };

    JUCE_DECLARE_NON_COPYABLE (TQTrackRender)
};
