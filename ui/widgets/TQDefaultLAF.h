#pragma once

#include "TQConstants.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** The program's colours beyond the track tables of TQConstants. */
namespace TQPalette
{
inline const juce::Colour accent           { 0xff6c495f };
inline const juce::Colour accentRed        { 0xffff6e81 };
inline const juce::Colour disabledText     { 0xff585c72 };
inline const juce::Colour secondaryText    { 0xff9398b7 };
inline const juce::Colour glowRed          { 0xfff55464 };
inline const juce::Colour gradientTop      { 0xff5a5c7c };
inline const juce::Colour gradientBottom   { 0xff4e506c };
inline const juce::Colour buttonFill       { 0xff3b3c53 };
inline const juce::Colour textBox          { 0xff343548 };
inline const juce::Colour greyText         { 0xff858aab };
inline const juce::Colour shadow           { 0x80000000 };
inline const juce::Colour background       { 0xff252533 };
inline const juce::Colour text             { 0xffebebeb };
inline const juce::Colour tooltipBox       { 0xff2b2b3b };
inline const juce::Colour tooltipText      { 0xffc2c5d4 };
inline const juce::Colour buttonOnFill     { 0xff474963 };
inline const juce::Colour allTracksOnFill  { 0xff62465c };
inline const juce::Colour lockedFill       { 0xff57344d };
inline const juce::Colour meterBackground  { 0xff333447 };
inline const juce::Colour sectionBody      { 0xff1c1c26 };
inline const juce::Colour renameBox        { 0xff21233b };
inline const juce::Colour lockOnFill       { 0xff5d4053 };
inline const juce::Colour deviceOn         { 0xfff87d61 };

/** A track table entry; an index outside 0 to 9 gives entry 0. */
inline juce::Colour trackColour (const std::array<std::uint32_t, 10>& table, int index) noexcept
{
    return juce::Colour (table[(size_t) (juce::isPositiveAndBelow (index, 10) ? index : 0)]);
}

inline juce::Colour bright (int index) noexcept    { return trackColour (trackColours, index); }
inline juce::Colour medium (int index) noexcept    { return trackColour (trackColoursMedium, index); }
inline juce::Colour dark (int index) noexcept      { return trackColour (trackColoursDark, index); }
inline juce::Colour midDark (int index) noexcept   { return trackColour (trackColoursMidDark, index); }
inline juce::Colour textOn (int index) noexcept    { return trackColour (trackTextColours, index); }

/** The shared background gradient without its end points (the editor places them). */
inline juce::ColourGradient makeBackgroundGradient()
{
    juce::ColourGradient g;
    g.isRadial = false;
    g.addColour (0.0, gradientTop);
    g.addColour (1.0, gradientBottom);
    return g;
}
} // namespace TQPalette

/** The program's base look: dark, its own fonts, buttons that draw their own backgrounds. */
class TQDefaultLAF : public juce::LookAndFeel_V4
{
public:
    TQDefaultLAF();

    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour&, bool, bool) override {}
    juce::Font getTextButtonFont (juce::TextButton& button, int buttonHeight) override;
    void drawButtonText (juce::Graphics& g, juce::TextButton& button, bool highlighted, bool down) override;
    void fillTextEditorBackground (juce::Graphics& g, int width, int height, juce::TextEditor& editor) override;
    void drawTextEditorOutline (juce::Graphics&, int, int, juce::TextEditor&) override {}
    void drawCornerResizer (juce::Graphics& g, int w, int h, bool isMouseOver, bool isMouseDragging) override;
    void drawDocumentWindowTitleBar (juce::DocumentWindow& window, juce::Graphics& g, int w, int h,
                                     int titleSpaceX, int titleSpaceW, const juce::Image* icon,
                                     bool drawTitleTextOnLeft) override;
    juce::Rectangle<int> getTooltipBounds (const juce::String& tipText, juce::Point<int> screenPos,
                                           juce::Rectangle<int> parentArea) override;
    void drawTooltip (juce::Graphics& g, const juce::String& text, int width, int height) override;

    /** The laid-out text of a tooltip. */
    static juce::TextLayout layoutTooltipText (const juce::String& text, juce::Colour colour);
};
