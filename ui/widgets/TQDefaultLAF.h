/*
 * Overrides the points where JUCE asks its look and feel for fonts, colours and shapes. A tooltip
 * takes two steps: getTooltipBounds sizes the window, then drawTooltip paints into it. Both lay
 * the text out with layoutTooltipText, so a change of font or wrapping there keeps size and
 * content in step.
 */
#pragma once

#include "TQConstants.h"
#include "TQPalette.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** The program's base look: dark, its own fonts, buttons that draw their own backgrounds. */
class TQDefaultLAF : public juce::LookAndFeel_V4
{
public:
    TQDefaultLAF();

    /* Empty, so the base class paints nothing beneath a button; a plain juce::TextButton shows
       just its text. */
    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour&, bool, bool) override {}
    juce::Font getTextButtonFont (juce::TextButton& button, int buttonHeight) override;
    void drawButtonText (juce::Graphics& g, juce::TextButton& button, bool highlighted, bool down) override;
    void fillTextEditorBackground (juce::Graphics& g, int width, int height, juce::TextEditor& editor) override;
    /* Empty, so an editor has no border, focused or not. */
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
