/*
 * Fills a thumbnail from decoded samples and keeps the zoom window in percent. Zoom changes are
 * made under the lock, and listeners are then told the track's index.
 */
#include "TQWaveform.h"

TQWaveform::TQWaveform (juce::AudioFormatManager* fm, std::uint8_t trackIndex, juce::AudioThumbnailCache& thumbnailCache)
    : juce::AudioThumbnail (sourceSamplesPerThumbnailSample, *fm, thumbnailCache),
      formatManager (fm),
      index (trackIndex)
{
}

TQWaveform::~TQWaveform() = default;

void TQWaveform::notifyChanged()
{
    listeners.call ([this] (Listener& l) { l.waveformChanged (index.load()); });
}

void TQWaveform::reset()
{
    const juce::ScopedLock sl (lock);
    zoomLeft = 0;
    zoomRight = 100;
    notifyChanged();
}

void TQWaveform::resetZoom()
{
    reset();
}

void TQWaveform::setSamples (const juce::AudioBuffer<float>& samples, double rate)
{
    // Drops the old source first, so that the early return below leaves nothing of it.
    setSource (nullptr);

    const auto length = samples.getNumSamples();
    const auto numChans = juce::jmin (2, samples.getNumChannels());

    // The negated comparison also turns away a NaN rate.
    if (length <= 0 || numChans <= 0 || ! (rate > 0.0) || ! std::isfinite (rate))
        return;

    juce::AudioThumbnail::reset (numChans, rate, length);
    addBlock (0, samples, 0, length);
}

void TQWaveform::setZoomLeft (std::uint8_t percent, bool notify)
{
    const juce::ScopedLock sl (lock);
    zoomLeft = percent;

    // With notify false, a caller can move both edges and have setZoomRight tell the listeners
    // once.
    if (notify)
        notifyChanged();
}

void TQWaveform::setZoomRight (std::uint8_t percent)
{
    const juce::ScopedLock sl (lock);
    zoomRight = percent;
    notifyChanged();
}
