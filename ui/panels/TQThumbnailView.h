#pragma once

#include "TQManager.h"
#include "TQTrack.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** The waveform area of the sample editor: the selected track's sample inside its zoom
    window, dim outside the start and end markers and bright between them, shaped by the
    fades; the markers, which the mouse drags, and a playhead while the track is previewed.
    An audio file dropped on it loads into the selected track.

    Paint reads only what the message thread copied from the model (the window, the fades,
    the zoom and the flags, refreshed by the model's notifications), the overview (which has
    its own lock, untouched by the audio thread) and the voice's atomic read position. */
class TQThumbnailView : public juce::Component,
                        public TQManager::Listener,
                        public TQSample::Listener,
                        public TQTrack::Listener,
                        public TQWaveform::Listener,
                        private juce::Timer,
                        public juce::FileDragAndDropTarget
{
public:
    static constexpr juce::uint32 dimColour = 0xff5a5c7c;
    static constexpr juce::uint32 brightColour = 0xffc9ccdb;
    static constexpr juce::uint32 markerColour = 0xffff6e81;
    static constexpr juce::uint32 playheadColour = 0xb2ebebeb;
    static constexpr int timerMs = 16;

    explicit TQThumbnailView (TQManager& manager);
    ~TQThumbnailView() override;

    void paint (juce::Graphics& g) override;
    void resized() override   { updateGeometry(); }
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;

    bool isInterestedInFileDrag (const juce::StringArray& files) override;
    void filesDropped (const juce::StringArray& files, int x, int y) override;

    // TQManager::Listener
    void selectedTrackChanged (std::uint8_t track) override;
    /** A swap moves the track objects: the selected position may hold another waveform now. */
    void tracksSwapped (std::uint8_t, std::uint8_t) override   { selectedTrackChanged (manager.getSelectedTrack()); }

    // TQSample::Listener
    void fileChanged (TQSample& s) override             { sampleChanged (s); }
    void startPositionChanged (TQSample& s) override    { sampleChanged (s); }
    void endPositionChanged (TQSample& s) override      { sampleChanged (s); }
    void fadeInChanged (TQSample& s) override           { sampleChanged (s); }
    void fadeOutChanged (TQSample& s) override          { sampleChanged (s); }
    void lockParamsChanged (TQSample& s) override       { sampleChanged (s); }
    void reverseChanged (TQSample& s) override          { sampleChanged (s); }

    // TQTrack::Listener
    void previewedChanged (std::uint8_t track, bool on) override;

    // TQWaveform::Listener: a zoom change or a reset, from any thread, heard here.
    void waveformChanged (std::uint8_t track) override;

    /** Where the waveform is drawn, and the marker places, of the last paint. */
    juce::Rectangle<float> waveformArea;
    float startX = 0.0f, endX = 0.0f;
    double visibleStart = 0.0, visibleEnd = 0.0;

    bool isStartGrabbed() const noexcept   { return startGrabbed; }
    bool isEndGrabbed() const noexcept     { return endGrabbed; }
    bool isPreviewing() const noexcept     { return previewing; }

    /** What the view shows of the selected track, copied from the model on the message thread. */
    struct Shown
    {
        bool loaded = false;
        bool reversed = false;
        bool locked = false;
        double start = 0.0, end = 1.0, fadeIn = 0.0, fadeOut = 0.0;
        std::uint8_t zoomLeft = 0, zoomRight = 100;
    };

    const Shown& getShown() const noexcept   { return shown; }

    /** Copies the selected track's values again (also after the view's own marker writes). */
    void refresh();
    void refreshSample();
    void refreshZoom();

private:
    void timerCallback() override   { repaint(); }
    void sampleChanged (TQSample& s);
    TQTrack* selected() const noexcept;
    bool canEdit() const;
    /** The seconds and fraction of the file under a horizontal position of the last paint. */
    double fractionAt (int x) const;
    bool computeGeometry (double lengthSeconds);
    void updateGeometry();

    TQManager& manager;
    std::uint8_t selectedTrack = 0;
    TQWaveform* waveform = nullptr;
    Shown shown;
    bool startGrabbed = false, endGrabbed = false;
    bool dragActionOpen = false;
    bool previewing = false;
    int pressX = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TQThumbnailView)
};
