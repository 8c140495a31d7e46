#include "TQRenderTrack.h"

#include "TQTrack.h"
#include "tqkMidiRoom.h"

#include <cmath>
#include <limits>

//==============================================================================
TQRenderSample::TQRenderSample (juce::AudioFormatManager* formats)
    : TQSampleBase (formats)
{
}

void TQRenderSample::copyFrom (const TQSampleBase& live)
{
    // A share of what the live sample plays, not its file: the export sounds as the track
    // does, whatever has become of the file on disk since it was loaded.
    shared = live.sharePlayable();
    reverse = shared.reversed;

    const TQRenderLock::ScopedLockType sl (lock);
    setWindowLocked (shared.window);
}

bool TQRenderSample::open()
{
    if (shared.samples == nullptr)
        return false;

    auto prepared = prepare (std::move (shared.samples), shared.sampleRate, {});
    installPrepared (prepared);
    return true;
}

//==============================================================================
TQRenderTrack::TQRenderTrack (TQPlayhead& clock, juce::AudioFormatManager* formats, Chokes* o)
    : TQTrackBase (clock), renderSample (formats), owner (o)
{
    setVoiceSample (renderSample);
}

TQRenderTrack::~TQRenderTrack() = default;

void TQRenderTrack::copyFrom (const TQTrack& live, std::uint8_t numStepsToCopy)
{
    live.readConsistently ([&] { copyConsistent (live, numStepsToCopy); });
}

void TQRenderTrack::copyConsistent (const TQTrack& live, std::uint8_t numStepsToCopy)
{
    const auto& from = live.getSettings();

    trackIndex = live.getIndex();
    range = live.getRange();
    joinGroups = live.getJoinGroups();

    // Step data that reached the track past its setters is brought into what the clock can
    // play: a known density, joins inside the pattern and in order.
    const int count = juce::jlimit (0, numSteps, (int) numStepsToCopy);

    for (int i = 0; i < numSteps; ++i)
    {
        auto st = i < count ? live.getStep (i) : Step {};
        st.density = (std::uint8_t) juce::jmin<int> (st.density, (int) densityHits.size() - 1);
        st.pitch = (std::uint8_t) (st.pitch & 0x7f);
        st.volume = (std::uint8_t) juce::jmin<int> (st.volume, 127);
        st.pan = (std::int8_t) juce::jlimit (-50, 50, (int) st.pan);
        st.joinStart = (std::uint8_t) juce::jmin<int> (st.joinStart, i);
        st.joinEnd = (std::uint8_t) juce::jlimit (i, numSteps - 1, (int) st.joinEnd);
        steps[(size_t) i] = st;
    }

    for (auto& row : joinGroups)
        for (auto& g : row)
            g = (std::uint8_t) juce::jlimit (1, 8, (int) g);

    settings.setQuantization ((TQNoteLength) juce::jlimit (0, TQPlayhead::numNoteLengths - 1, (int) from.getQuantization()));
    settings.setShuffle (juce::jlimit (0.0, 100.0, std::isfinite (from.getShuffle()) ? from.getShuffle() : 0.0));
    settings.setTripletMode (from.isTripletMode());
    settings.setDelay (juce::jlimit (0, 250, from.getDelay()), playhead->getSampleRate());
    settings.setVolume (juce::jlimit (0.0f, 1.0f, from.getVolume()));
    settings.setPan ((std::int8_t) juce::jlimit (-50, 50, (int) from.getPan()));
    settings.setTune (juce::jlimit (-48, 48, from.getTune()));
    settings.setChokeGroup (from.getChokeGroup());
    settings.setCutoff (from.getCutoff());
    settings.setResonance (from.getResonance());
    settings.setFilterType (from.getFilterType());
    settings.setFilterActive (from.isFilterActive());
    // Density and pan bypass, mute, solo and infinity stay off in the render.

    // The copy is this thread's alone, not yet rendering: handed to its render as it is,
    // with the note length and triplet switch it is played on.
    publishPattern();
    takePublishedPattern();

    effects.setCutoffFrequency (from.getCutoff());
    effects.setResonance (from.getResonance());
    effects.setType (from.getFilterType());
    effects.setActive (from.isFilterActive());

    renderSample.copyFrom (live.getSample());
}

std::int64_t TQRenderTrack::lengthOf (std::int64_t pattern, std::int64_t tail, bool keepTails,
                                      double outputRate, double fileRate, std::int64_t fileLength, int delaySamples) noexcept
{
    std::int64_t tailEnd = 0;

    // A file that gave no rate or length (or could not be opened) adds no tail.
    if (keepTails && fileRate > 0.0 && std::isfinite (fileRate) && outputRate > 0.0 && fileLength > 0)
    {
        const double samples = outputRate / fileRate * (double) fileLength;
        const double limit = (double) std::numeric_limits<std::int32_t>::max();
        tailEnd = tail + (std::int64_t) juce::jlimit (0.0, limit, samples);
    }

    return juce::jmax (pattern, tailEnd) + juce::jmax (0, delaySamples);
}

void TQRenderTrack::openSample (bool keepTails)
{
    renderSample.open();

    const auto q = getSettings().getQuantization();
    const double stepLength = playhead->getNoteLength (q);

    auto first = (int) juce::jmin<std::uint8_t> (range.start, numSteps - 1);
    auto last = (int) juce::jmin<std::uint8_t> (range.end, numSteps - 1);

    if (first > last)
        std::swap (first, last);

    int lastActive = 0;

    for (int i = 0; i < numSteps; ++i)
        if (steps[(size_t) i].active)
            lastActive = i;

    patternLength = (std::int64_t) std::floor ((double) (last - first + 1) * stepLength);
    tailStart = keepTails ? (std::int64_t) ((double) lastActive * stepLength) : 0;
    renderLength = lengthOf (patternLength, tailStart, keepTails, playhead->getSampleRate(),
                             renderSample.isLoaded() ? renderSample.getSampleRate() : 0.0,
                             renderSample.isLoaded() ? (std::int64_t) renderSample.getLengthInSamples() : 0,
                             getSettings().getDelaySamples());
}

void TQRenderTrack::prepareToPlay (int newBlockSize)
{
    TQTrackBase::prepareToPlay (newBlockSize);
    player.prepare (playhead->getSampleRate());
    effects.prepare (playhead->getSampleRate(), newBlockSize);
    player.startAtVolume (getSettings().getVolume());   // a constant gain: no ramp from silence
    tqk::reserveMidiMessages (noMidi, TQTrackBase::maxMessagesPerBlock);
}

void TQRenderTrack::renderNextBlock (const juce::AudioSourceChannelInfo& info)
{
    bool wasPlaying = false;
    noMidi.clear();

    if (! player.renderVoice (info, noMidi, wasPlaying))
        return;

    effects.process (*info.buffer, info.startSample, info.numSamples);   // passes through while off

    player.finish (info, wasPlaying);
}

void TQRenderTrack::chokeOtherTracks()
{
    if (owner != nullptr)
        owner->chokeGroup (*this);
}
