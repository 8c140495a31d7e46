#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>

class TQManager;

/** Selects a contiguous range of cells with two handles: the play range of the selected track
    over 32 steps (24 in triplet mode), or in zoom mode a window of 100 cells over a sample. */
class TQRangeBar : public juce::Component
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void rangeBarStartChanged (std::uint8_t newStart) = 0;
        virtual void rangeBarEndChanged (std::uint8_t newEnd) = 0;
        virtual void rangeBarMoved (std::uint8_t newStart, std::uint8_t newEnd) = 0;
    };

    enum class DragMode { none, startHandle, endHandle, wholeRange };
    enum class Region { nothing, startHandle, endHandle, outside, inside };

    TQRangeBar (TQManager& manager, bool zoomMode);
    ~TQRangeBar() override;

    void addListener (Listener* l)      { listeners.add (l); }
    void removeListener (Listener* l)   { listeners.remove (l); }

    /** Moves one edge (clamped to the last cell) and announces it; no check against the
        other edge. */
    void setRangeStart (std::uint8_t cell);
    void setRangeEnd (std::uint8_t cell);

    /** Stores both edges; notify announces the move (the owner mirrors the model with false). */
    void setRange (std::uint8_t start, std::uint8_t end, bool notify);

    std::uint8_t getRangeStart() const noexcept   { return start; }
    std::uint8_t getRangeEnd() const noexcept     { return end; }
    bool isZoomMode() const noexcept              { return zoomMode; }
    DragMode getDragMode() const noexcept         { return dragMode; }

    /** 100 in zoom mode; 24 while the shown track plays triplets, else 32. */
    int getCellCount() const;
    int getLastCell() const   { return getCellCount() - 1; }

    /** What the pointer at that x is over. */
    Region regionAt (float x) const;

    juce::Component& getFirstStepMarker() noexcept   { return firstStepMarker; }
    juce::Component& getLastStepMarker() noexcept    { return lastStepMarker; }

    void paint (juce::Graphics& g) override;
    void resized() override;
    void mouseMove (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;

private:
    /** Opens the undo action of an edit; a zoom window is a view, not an edit. */
    void startAction();
    int cellAt (float x) const;
    /** Keeps the hidden markers over the first and last cell of the range. */
    void updateMarkers();

    TQManager& manager;
    const bool zoomMode;
    std::uint8_t start = 0, end = 31;
    const std::uint8_t minimumSpan;
    DragMode dragMode = DragMode::none;
    std::uint8_t lastDragCell = 0;
    float cellWidth = 0.0f;
    juce::Component firstStepMarker, lastStepMarker;
    juce::ListenerList<Listener> listeners;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TQRangeBar)
};
