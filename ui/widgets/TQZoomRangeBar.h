#pragma once

#include "TQButton.h"
#include "TQPalette.h"
#include "TQRangeBar.h"

/** The sample editor's zoom window: a zoom-mode range bar between a "-" and a "+" button. */
class TQZoomRangeBar : public juce::Component
{
public:
    explicit TQZoomRangeBar (TQManager& manager);

    TQRangeBar& getRangeBar() noexcept   { return rangeBar; }

    /** A zoom button that draws its "-" or "+" as bars: the face's glyphs are a few pixels
        at the button's height. Its text stays for the accessibility name. */
    class SignButton : public TQTextButton
    {
    public:
        explicit SignButton (bool isPlus) : TQTextButton (TQPalette::transparent), plus (isPlus) {}

        /** The square the sign fills and the bars' thickness, in the button's pixels. */
        juce::Rectangle<float> getSignArea() const;
        float getBarThickness() const;

        void paintButton (juce::Graphics& g, bool highlighted, bool down) override;

    private:
        const bool plus;
    };

    TQRangeBar rangeBar;
    SignButton minusButton { false };
    SignButton plusButton { true };

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TQZoomRangeBar)
};
