#pragma once

#include "TQSampleBase.h"
#include "TQTrackBase.h"
#include "TQTrackEffects.h"
#include "TQTrackPlayer.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <cstdint>

class TQTrack;

/** The sample of a render track: the live sample's window and shape, and a share of the
    samples it has decoded, so that the export plays what the track plays without the render
    ever reading the live voice's state or the file again. */
class TQRenderSample : public TQSampleBase
{
public:
    explicit TQRenderSample (juce::AudioFormatManager* formatManager);

    /** Takes the live sample's window, fades, reverse and a share of its decoded samples
        (under the live sample's lock; nothing is allocated). */
    void copyFrom (const TQSampleBase& live);

    /** Installs the shared samples for the render (after every render lock: this allocates
        the render's sound). False, and silent with a length of 0, when the live sample had
        none. */
    bool open();

private:
    Playable shared;

    JUCE_DECLARE_NON_COPYABLE (TQRenderSample)
};

/** The offline copy of one live track. It plays the copied pattern and sound on the live
    tracks' own step clock and voice (TQTrackPlayer, TQAudioSource, TQTrackEffects), driven by
    the render's clock: from the first step of its range at the first sample, with no MIDI,
    mute, solo, cue, preview, infinity or play offset, density and pan always applied, and its
    volume as a constant gain. */
class TQRenderTrack : public TQTrackBase
{
public:
    /** What a render track asks of the render it belongs to. */
    class Chokes
    {
    public:
        virtual ~Chokes() = default;

        /** The track's note starts: the other tracks of its choke group fade. */
        virtual void chokeGroup (const TQRenderTrack& from) noexcept = 0;
    };

    /** clock is the render's own playhead (its rate, tempo and position); owner receives the
        chokes. */
    TQRenderTrack (TQPlayhead& clock, juce::AudioFormatManager* formatManager, Chokes* owner);
    ~TQRenderTrack() override;

    /** Copies the live track's pattern and settings: plain values, nothing allocated, so the
        caller may hold the callback lock. Takes the live track's lock for the copy. */
    void copyFrom (const TQTrack& live, std::uint8_t numSteps);

    /** After the copy, outside every render lock: installs the shared samples and works out
        the render length. */
    void openSample (bool keepTails);

    /** The position from which no new note starts (kept tails; -1: never). */
    void setClockEnd (std::int64_t position) noexcept   { player.setClockEnd (position); }

    void prepareToPlay (int blockSize) override;

    /** Renders info.numSamples into a cleared stereo buffer at the render clock's position. */
    void renderNextBlock (const juce::AudioSourceChannelInfo& info);

    void chokeOtherTracks() override;

    /** The samples this track needs, and its pattern alone (one pass, no delay, no tail). */
    std::int64_t renderLength = 0;
    std::int64_t patternLength = 0;
    std::int64_t tailStart = 0;

    std::uint8_t trackIndex = 0;
    TQRenderSample renderSample;
    TQTrackEffects effects;
    TQTrackPlayer player { *this, TQTrackPlayer::Offline {} };

    /** A track's render length: its pattern, or with kept tails the end of its last step's
        sample at the output rate if that is later, plus its delay. */
    static std::int64_t lengthOf (std::int64_t patternLength, std::int64_t tailStart, bool keepTails,
                                  double outputRate, double fileRate, std::int64_t fileLength, int delaySamples) noexcept;

private:
    /** copyFrom's copy, the live track's lock held. */
    void copyConsistent (const TQTrack& live, std::uint8_t numSteps);

    Chokes* owner;
    juce::MidiBuffer noMidi;

    JUCE_DECLARE_NON_COPYABLE (TQRenderTrack)
};
