#pragma once

#include "TQButton.h"
#include "TQRangeBar.h"

/** The sample editor's zoom window: a zoom-mode range bar between a "-" and a "+" button. */
class TQZoomRangeBar : public juce::Component
{
public:
    explicit TQZoomRangeBar (TQManager& manager);

    TQRangeBar& getRangeBar() noexcept   { return rangeBar; }

    TQRangeBar rangeBar;
    TQTextButton minusButton { juce::Colour (0x00000000) };
    TQTextButton plusButton { juce::Colour (0x00000000) };

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TQZoomRangeBar)
};
