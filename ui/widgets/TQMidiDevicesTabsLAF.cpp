/*
 * Draws the MIDI device tabs: a fill that marks the front tab, then an icon for the two fixed
 * notes tabs, known by their caption text, or a fitted caption for the rest.
 */
#include "TQMidiDevicesTabsLAF.h"

#include "TQFittedFont.h"
#include "TQPalette.h"
#include "TQResources.h"
#include "TQRunMode.h"
#include "TQScaleComboLAF.h"

int TQMidiDevicesTabsLAF::getTabButtonBestWidth (juce::TabBarButton&, int tabDepth)
{
    // At a depth of 40 a tab is 126 wide standalone and 160 otherwise.
    const auto factor = isRunningStandalone() ? 3.15f : 4.0f;
    return (int) ((float) tabDepth * factor);
}

juce::Font TQMidiDevicesTabsLAF::getTabButtonFont (juce::TabBarButton&, float height)
{
    // drawTabButton() takes its font from getCaptionFont() instead, so a change here leaves the
    // drawn captions alone.
    return TQResources::getNexaBoldFont (height * 0.25f, 0.1f);
}

juce::Font TQMidiDevicesTabsLAF::getCaptionFont (const juce::String& caption, juce::Rectangle<float> tab)
{
    const auto h = tab.getHeight();
    return TQFittedFont::fit (TQResources::getNexaBoldFont (h * 0.33f, 0.1f), caption, tab.getWidth() - h * 0.3f, h);
}

void TQMidiDevicesTabsLAF::drawTabButton (juce::TabBarButton& button, juce::Graphics& g, bool, bool)
{
    const auto area = button.getLocalBounds().toFloat();
    const auto h = area.getHeight();
    const auto front = button.isFrontTab();

    g.setColour (front ? TQPalette::markedFill : TQPalette::transparent);

    if (button.getIndex() == 0)
    {
        const auto r = juce::jmin (h * 0.2f, area.getWidth() * 0.5f, h * 0.5f);
        g.fillPath (TQScaleComboLAF::cubicCornerRectangle (area, r, true, false, false, false));
    }
    else
    {
        g.fillRect (area);
    }

    const auto caption = button.getButtonText();
    // An icon that cannot be found is left out. The inset is a share of the tab's height: 37.5
    // percent at 40 high takes 15 off each side.
    auto drawIcon = [&] (const char* on, const char* off, float insetPercent)
    {
        if (auto* icon = TQResources::getIcon (front ? on : off))
            icon->drawWithin (g, area.reduced (h * insetPercent / 100.0f), juce::RectanglePlacement::centred, 1.0f);
    };

    if (caption.contains ("Fixed Notes Outputs"))
    {
        drawIcon ("Plugactive", "Plug", 37.5f);
        return;
    }

    if (caption.contains ("Fixed Notes Inputs"))
    {
        drawIcon ("keyboardactive", "keyboard", 33.7f);
        return;
    }

    g.setFont (getCaptionFont (caption, area));
    g.setColour (front ? TQPalette::accentRed : TQPalette::text);
    g.drawText (caption, area, juce::Justification::centred, true);
}
