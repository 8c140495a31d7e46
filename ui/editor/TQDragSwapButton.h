#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>

class TQTrackView;

/** A drag handle beside a track row: dragging it onto another row swaps the two tracks
    (swap handle) or copies this one there (copy handle). The sequencer panel takes the drop.
    The handle stays in its row; the panel points it at the row's view after a swap. */
class TQDragSwapButton : public juce::Component,
                         public juce::SettableTooltipClient
{
public:
    TQDragSwapButton (TQTrackView& row, std::uint8_t trackIndex, bool swap);

    void paint (juce::Graphics& g) override;
    void mouseDown (const juce::MouseEvent& e) override;

    void setRow (TQTrackView& newRow) noexcept   { row = &newRow; }
    TQTrackView& getRow() const noexcept          { return *row; }

    const bool swap;

private:
    TQTrackView* row;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TQDragSwapButton)
};
