#pragma once

#include "TQColumnComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <cstdint>
#include <memory>

class TQManager;
class TQTrackView;

/** Copy mode over the sequencer's rows: eight columns of four steps each. The first click
    picks the source column, a click on it again drops it, a click on another pastes the
    source there into every track (whatever the selection and the locks) as one undo step.
    The columns are children of the panel, in front of the rows. */
class TQCopyColumns
{
public:
    static constexpr int numColumns = 8;
    static constexpr std::uint8_t none = 255;

    TQCopyColumns (juce::Component& panel, TQManager& manager);

    /** Picks, drops or pastes the source column (0 to 7). */
    void copyColumn (std::uint8_t column);

    /** Shows or hides the columns (copy mode on or off), in front of the rows. */
    void setVisible (bool visible);

    /** The source column, or none. */
    std::uint8_t getSourceColumn() const noexcept   { return sourceColumn; }

    /** Each column over its four steps of the rows' area, measured on the first row's view. */
    void layOut (juce::Rectangle<int> rowsArea, const TQTrackView& firstRow);

    std::array<std::unique_ptr<TQColumnComponent>, numColumns> columns;

private:
    TQManager& manager;
    std::uint8_t sourceColumn = none;

    JUCE_DECLARE_NON_COPYABLE (TQCopyColumns)
};
