#pragma once

#include "tqkListenerList.h"

#include <juce_audio_utils/juce_audio_utils.h>

#include <cstdint>

/** The drawable overview of a track's sample file and the zoom window the sample editor shows. */
class TQWaveform : public juce::AudioThumbnail
{
public:
    class Listener
    {
    public:
        /** Calls that can wait for the message thread at once (see tqk::ListenerList). */
        static constexpr int queuedCallCapacity = 16;

        virtual ~Listener() = default;
        virtual void waveformChanged (std::uint8_t /*trackIndex*/) {}
    };

    static constexpr int sourceSamplesPerThumbnailSample = 1024;

    TQWaveform (juce::AudioFormatManager* formatManager, std::uint8_t trackIndex, juce::AudioThumbnailCache& cache);
    ~TQWaveform() override;

    using juce::AudioThumbnail::reset;

    /** Both put the zoom back to the whole file and tell the listeners. */
    void reset();
    void resetZoom();

    /** Draws the overview from samples already decoded into memory (message thread): the
        file is not read again, and nothing of the audio thread is touched. An empty buffer
        or rate leaves the overview empty. */
    void setSamples (const juce::AudioBuffer<float>& samples, double sampleRate);

    void setZoomLeft (std::uint8_t percent, bool notify);
    void setZoomRight (std::uint8_t percent);

    std::uint8_t getZoomLeft() const    { const juce::ScopedLock sl (lock); return zoomLeft; }
    std::uint8_t getZoomRight() const   { const juce::ScopedLock sl (lock); return zoomRight; }

    /** The track whose sample this is, as the listeners are told it: the sample moves it
        along when its track changes slot. */
    void setTrackIndex (std::uint8_t newIndex) noexcept   { index = newIndex; }

    void addListener (Listener* l)      { listeners.add (l); }
    void removeListener (Listener* l)   { listeners.remove (l); }

private:
    void notifyChanged();

    juce::CriticalSection lock;
    juce::AudioFormatManager* formatManager;
    std::uint8_t zoomLeft = 0;
    std::uint8_t zoomRight = 100;
    std::atomic<std::uint8_t> index;
    tqk::ListenerList<Listener> listeners;

    JUCE_DECLARE_NON_COPYABLE (TQWaveform)
};
