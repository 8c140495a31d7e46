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

void TQWaveform::setZoomLeft (std::uint8_t percent, bool notify)
{
    const juce::ScopedLock sl (lock);
    zoomLeft = percent;

    if (notify)
        notifyChanged();
}

void TQWaveform::setZoomRight (std::uint8_t percent)
{
    const juce::ScopedLock sl (lock);
    zoomRight = percent;
    notifyChanged();
}
