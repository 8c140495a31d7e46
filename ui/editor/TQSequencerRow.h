#pragma once

#include "TQButton.h"
#include "TQDragSwapButton.h"
#include "TQSoloMuteButtonLAF.h"
#include "TQVolumeMeterView.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

class TQManager;
class TQTrack;
class TQTrackView;

/** The widgets beside one of the sequencer's step rows: the track button with its icon
    selector, solo over mute, clear and lock over the swap and copy handles, and the meter.
    They are children of the panel and laid out in its coordinates (MIDI learn finds them
    there by id). The row acts on the track at its index; the step row itself moves with its
    track when two tracks swap, and the row's handles are pointed at the view now in it. */
class TQSequencerRow
{
public:
    /** Builds the widgets into the panel, in the panel's z-order after what it holds already.
        openIconPicker runs on a long press of the track button and a click of the selector. */
    TQSequencerRow (juce::Component& panel, TQManager& manager, int index, TQTrackView& view,
                    std::function<void()> openIconPicker);
    ~TQSequencerRow();

    /** The solo, mute and lock buttons show the flags of the track at the row's index. */
    void showTrackFlags();

    /** The handles drag the view that now stands in the row. */
    void setView (TQTrackView& view);

    /** The track button's radio group and state for the selection (0 = all tracks). */
    void showSelection (std::uint8_t selected);

    /** The track's icon in its bright colour (an unknown name shows the default icon). */
    void showIcon();

    /** The icon, the button's on colour and the selector after a colour change from previous. */
    void showColour (std::uint8_t previous, bool isSelected);

    /** The selector triangle in the track's colours while its track is selected. */
    void setIconSelectorColours (bool selected);

    /** Solo over mute in the first cell, clear and lock over the handles in the second; the
        selector in the track button's corner, margin pixels in. The track button, the view and
        the meter are placed by the panel's row grid. */
    void layOut (juce::Rectangle<int> soloMuteCell, juce::Rectangle<int> sideCell, int margin);

    const int index;

    TQSoloMuteButtonLAF soloLook { true }, muteLook { false };

    std::unique_ptr<juce::TextButton> soloButton, muteButton;
    std::unique_ptr<TQDrawableButton> clearButton;
    std::unique_ptr<TQDragSwapButton> swapHandle, copyHandle;
    std::unique_ptr<TQDrawableButton> lockButton;
    std::unique_ptr<TQDrawableButton> trackButton;
    std::unique_ptr<juce::ShapeButton> iconSelector;
    std::unique_ptr<TQVolumeMeterView> meter;

    /** The radio group of the track buttons while one track is selected. */
    static constexpr int radioGroup = 16;

private:
    TQTrack& track() const;
    void setMute (bool on);
    void setLock (bool on);

    TQManager& manager;

    JUCE_DECLARE_NON_COPYABLE (TQSequencerRow)
};
