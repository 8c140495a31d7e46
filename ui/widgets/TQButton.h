#pragma once

#include "TQPalette.h"
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

/** Fires a button's long-press hook once its delay has passed. */
class TQLongPressHandler : public juce::Timer
{
public:
    TQLongPressHandler (std::function<void()>& hook, int& delayMs) : onLongPress (hook), delay (delayMs) {}

    void start()   { startTimer (juce::jmax (1, delay)); }
    void timerCallback() override;

private:
    std::function<void()>& onLongPress;
    int& delay;
};

/** What the program's buttons share: the background shape, painted from public fields that
    a panel sets after construction, and the mouse hooks including a long press. */
class TQButton
{
public:
    explicit TQButton (juce::Colour background) : backgroundColour (background) {}

    bool drawShape = false;
    bool squareShape = false;
    bool drawRing = false;
    bool useSquircle = false;
    float insetXPercent = 0.0f, insetYPercent = 0.0f;
    float outlinePercent = 0.0f;
    float cornerPercent = 16.0f;
    float innerCornerPercent = 10.0f;
    float ringPercent = 3.0f;
    int trimTop = 0, trimLeft = 0, trimRight = 0, trimBottom = 0;
    bool roundTopLeft = true, roundTopRight = true, roundBottomLeft = true, roundBottomRight = true;

    juce::Colour backgroundColour;
    juce::Colour backgroundDownColour { TQPalette::transparent };
    juce::Colour backgroundOnColour { TQPalette::transparent };
    juce::Colour fillColour { TQPalette::buttonFill };
    juce::Colour fillOnColour { TQPalette::accent };
    juce::Colour fillDisabledColour { TQPalette::transparent };
    juce::Colour fillDownColour { TQPalette::transparent };
    juce::Colour fillOverColour { TQPalette::transparent };     // while the mouse is over it; none when transparent
    juce::Colour ringColour { TQPalette::accent };

    std::function<void (const juce::MouseEvent&)> onMouseDown, onMouseDrag, onMouseUp, onDoubleClick;
    std::function<void()> onLongPress;

    bool glowWhenOn = false;
    int longPressDelayMs = 500;
    std::unique_ptr<TQLongPressHandler> longPressHandler;
    bool longPressEnabled = false;

    void enableLongPress();

    /** The shared background: whole-button fill, shape, ring and glow. */
    void paintBackground (juce::Button& button, juce::Graphics& g, bool down);

protected:
    void hookDown (const juce::MouseEvent& e);
    void hookDrag (const juce::MouseEvent& e);
    void hookUp (const juce::MouseEvent& e);
    void hookDoubleClick (const juce::MouseEvent& e);
};

/** A text button that paints its own caption. Clicks on mouse-down. */
class TQTextButton : public juce::TextButton,
                     public TQButton
{
public:
    explicit TQTextButton (juce::Colour background);

    float fontPercent = 32.0f;
    float minimumFontHeight = 0.0f;     // in pixels, within the button's height; none when 0
    bool plainFace = false;             // the caption in Nexa Bold, which reads at small sizes
    juce::String onText;
    juce::Colour textColour { TQPalette::greyText };
    juce::Colour textOnColour { TQPalette::accentRed };
    juce::Colour textDisabledColour { TQPalette::disabledText };
    juce::Colour textOverColour { TQPalette::transparent };     // while the mouse is over it; none when transparent
    juce::Colour outlineColour { TQPalette::transparent };      // a drawn outline at the corner size; none when transparent
    bool multiLine = false;

    /** The caption's font: the face and the height from the fields above. */
    juce::Font getCaptionFont (const juce::String& captionText) const;

    void paintButton (juce::Graphics& g, bool highlighted, bool down) override;

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;
};

/** An image button with an optional caption beside the image. Clicks on mouse-down. */
class TQDrawableButton : public juce::DrawableButton,
                         public TQButton
{
public:
    explicit TQDrawableButton (juce::Colour background);

    float imageMarginPercent = 30.0f;
    float imageOffsetXPercent = 0.0f;
    float imageOffsetYPercent = 0.0f;
    float captionMarginPercent = 0.0f;
    float imageColumnPercent = 30.0f;
    float captionFontPercent = 35.0f;
    bool captionOnLeft = false;
    juce::Colour captionColour { TQPalette::greyText };
    juce::Colour captionOnColour { TQPalette::accentRed };
    juce::Colour captionOverColour { TQPalette::transparent };
    int imagePlacement = 36;
    int captionJustification = 36;
    juce::String caption;

    void setCaption (const juce::String& text);

    /** Sets the images from icon names of the registry; an empty name leaves that image out. */
    void setIcons (const juce::String& normal, const juce::String& down = {},
                   const juce::String& on = {}, const juce::String& disabled = {});

    juce::Rectangle<float> getImageBounds() const override;
    void paintButton (juce::Graphics& g, bool highlighted, bool down) override;

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;
};
