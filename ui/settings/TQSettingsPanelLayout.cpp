// The settings page's layout and background, and its section frames.

#include "TQSettingsPanel.h"

#include "TQDefaultLAF.h"
#include "TQFittedFont.h"
#include "TQResources.h"

namespace
{
// Lays out the settings page and paints its background, its "FONT SIZE" caption and the section
// frames. The page's resized() turns percentages of the page's size into whole pixels, splits the
// page into two columns, deals out the left one from the top down and then places lists, buttons
// and editors inside the frames. Its order matters, because later steps read back bounds that
// earlier ones have set. The frames take their bar, corner and title sizes from their parent's
// height, so a low frame and a tall one look alike.
int pct (int x, double p) noexcept   { return (int) ((double) x * p / 100.0); }

// A negative width or height becomes 0 while the position is kept, so sums such as "frame less
// title bar less margin" may be passed in unchecked on a very small page.
juce::Rectangle<int> block (int x, int y, int w, int h)
{
    return { x, y, juce::jmax (0, w), juce::jmax (0, h) };
}

/** A block reduced by the page's frame inset on all four sides, never below zero size. */
juce::Rectangle<int> inset (juce::Rectangle<int> b, int r)
{
    return block (b.getX() + r, b.getY() + r, b.getWidth() - 2 * r, b.getHeight() - 2 * r);
}

// A list that was not made is skipped, so resized() can name the lists without asking which of
// them exist. updateContent() makes the list go through its rows again at the new height, which
// brings the shown row components up to date too.
void setRowHeight (juce::ListBox* list, int height)
{
    if (list == nullptr)
        return;

    list->setRowHeight (juce::jmax (1, height));
    list->updateContent();
}

void setTabDepth (TQTabComponent& tabs, int depth, int indent)
{
    if (tabs.getTabBarDepth() != depth)
        tabs.setTabBarDepth (depth);

    tabs.setIndent (indent);
    tabs.repaint();
}
} // namespace

//==============================================================================
TQSettingsPanel::SectionFrame::SectionFrame (const juce::String& t, bool reset)
    : title (t), withReset (reset)
{
    // The painted frame is kept as an image, so redrawing something next to or above it does not
    // fit and draw the title again.
    setBufferedToImage (true);

    if (withReset)
    {
        resetButton.setLookAndFeel (&resetLook);
        addAndMakeVisible (resetButton);
    }
}

// resetLook is declared after resetButton and is therefore destroyed before it, so the button has
// to let go of the look here. For a frame without a reset button the call changes nothing.
TQSettingsPanel::SectionFrame::~SectionFrame()
{
    resetButton.setLookAndFeel (nullptr);
}

// The frame's own height only stands in while it has no parent, so that sizes can be computed
// before it is added to the page.
float TQSettingsPanel::SectionFrame::parentHeight() const
{
    if (auto* p = getParentComponent())
        return (float) p->getHeight();

    return (float) getHeight();
}

void TQSettingsPanel::SectionFrame::resized()
{
    if (! withReset)
        return;

    // The button fills the right quarter of the title bar. Its width is what is left after x, so
    // rounding never leaves a gap at the edge: a width of 401 gives x = 300 and a button of 101.
    // The factor 4.2 must match the bar drawn in paint().
    const auto W = getWidth();
    const auto x = (int) (0.75 * W);
    resetButton.setBounds (x, 0, W - x, juce::jmax (0, (int) (parentHeight() * 4.2f / 100.0f)));
}

void TQSettingsPanel::SectionFrame::paint (juce::Graphics& g)
{
    const auto W = (float) getWidth(), H = (float) getHeight();
    const auto P = parentHeight();
    const auto corner = P / 100.0f;

    g.setColour (TQPalette::sectionBody);
    g.fillRoundedRectangle (0.0f, 0.0f, W, H, corner);

    // Only the two upper corners of the bar are rounded, with the same radius as the body, so it
    // covers the body's top exactly and meets the rest in a straight line.
    juce::Path bar;
    bar.addRoundedRectangle (0.0f, 0.0f, W, P * 4.2f / 100.0f, corner, corner, true, true, false, false);
    g.setColour (TQPalette::textBox);
    g.fillPath (bar);

    if (title.isNotEmpty())
    {
        g.setColour (TQPalette::greyText);
        g.setFont (titleFont());
        g.drawText (title, titleArea(), juce::Justification::centredTop, true);
    }
}

// The area lies inside the title bar: with a parent height of 1000 it runs from 12.8 to 35.8, and
// the bar is 42 high.
juce::Rectangle<float> TQSettingsPanel::SectionFrame::titleArea() const
{
    const auto P = parentHeight();
    return { 0.0f, P * 1.28f / 100.0f, (float) getWidth(), juce::jmax (0.0f, P * 2.3f / 100.0f) };
}

juce::Font TQSettingsPanel::SectionFrame::titleFont() const
{
    // The title leaves the bar's rounded corners free at both ends.
    const auto area = titleArea();
    const auto corner = parentHeight() / 100.0f;
    return TQFittedFont::fit (TQResources::getNexaBoldFont (parentHeight() * 1.4f / 100.0f, 0.1f), title,
                              area.getWidth() - 2.0f * corner, area.getHeight());
}

TQSettingsPanel::SectionFrame::ResetButtonLAF::ResetButtonLAF()
{
    // The body is the standard button's, in the standard colours; only the caption is ours.
}

void TQSettingsPanel::SectionFrame::ResetButtonLAF::drawButtonBackground (juce::Graphics& g, juce::Button& button,
                                                                          const juce::Colour& background,
                                                                          bool highlighted, bool down)
{
    // Without a caption there is nothing to press for: the title bar shows through.
    if (button.getButtonText().isNotEmpty())
        juce::LookAndFeel_V4::drawButtonBackground (g, button, background, highlighted, down);
}

juce::Font TQSettingsPanel::SectionFrame::ResetButtonLAF::getTextButtonFont (juce::TextButton&, int buttonHeight)
{
    return TQResources::getNexaBoldFont ((float) buttonHeight * 33.0f / 100.0f, 0.1f);
}

// The width is cut by 0.3 of the height to allow for the outline: a button 42 high leaves its
// caption 12.6 pixels less than its full width.
juce::Font TQSettingsPanel::SectionFrame::ResetButtonLAF::getCaptionFont (juce::TextButton& button)
{
    // Fitted on one line inside the button, clear of its rounded outline.
    const auto h = (float) button.getHeight();
    return TQFittedFont::fit (getTextButtonFont (button, button.getHeight()), button.getButtonText(),
                              (float) button.getWidth() - h * 0.3f, h);
}

void TQSettingsPanel::SectionFrame::ResetButtonLAF::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool down)
{
    g.setFont (getCaptionFont (button));
    g.setColour (down ? TQPalette::text : TQPalette::secondaryText);
    g.drawFittedText (button.getButtonText(), button.getLocalBounds(), juce::Justification::centred, 1);
}

//==============================================================================
void TQSettingsPanel::resized()
{
    const auto W = getWidth(), H = getHeight();
    const auto r = pct (H, 0.6);

    // Columns.
    const auto mx = pct (W, 3.1);
    // With W = 1000 the margin is 31 and d is 938. e is 469 and g is 7, so the left column covers
    // 31 to 493 and the right one 507 to 969. The jmin and jmax calls keep the widths from going
    // negative on a tiny page.
    const auto d = juce::jmax (0, W - 2 * mx);
    const auto e = juce::jmin (d, pct (d, 50));
    const auto g = juce::jmin (e, pct (W, 0.71));
    const auto xR = mx + d - e + g;
    const auto f = e - g;
    const auto leftWidth = d - e;
    const auto D = leftWidth - juce::jmin (leftWidth, pct (W, 0.71));

    // The main band and the left column's blocks, each taken from what is left of the band.
    const auto hm = juce::jmin (H, pct (H, 90.49));
    // The band is placed from the bottom up: with H = 1000 it is 904 high, 43 stay free below it
    // and it starts at y0 = 53.
    const auto y0 = H - pct (H, 4.3) - hm;
    auto left = hm, y = y0;

    // Hands out the next block and the gap after it, and returns the block's top and height. Once
    // the band is used up, further blocks get height 0 instead of running past its end, so the
    // calls must stay in the order of the blocks on the page.
    auto take = [&left, &y] (int wanted, int gap)
    {
        const auto height = juce::jmax (0, juce::jmin (left, wanted));
        const auto top = y;
        left -= height;
        y += height;
        const auto g2 = juce::jmax (0, juce::jmin (left, gap));
        left -= g2;
        y += g2;
        return std::pair<int, int> { top, height };
    };

    const auto gap = pct (H, 0.55);
    const auto [topY, topH] = take (pct (H, 10), gap);
    const auto [devY, devH] = take (pct (H, 38.98), gap);
    const auto [grpY, grpH] = take (pct (H, 30.5), gap);
    // The library gets the remainder, rounding losses included. With H = 1000 the blocks are 100,
    // 389 and 305 high with gaps of 5, which leaves the library 95 pixels from y = 862 to the
    // band's end at 957.
    const auto libY = juce::jmin (y0 + hm, y);
    const auto libH = juce::jmax (0, left);

    const auto mapH = juce::jmin (hm, pct (hm, 94));
    const auto stripTop = y0 + mapH;
    const auto stripH = juce::jmax (0, hm - mapH);

    // Right column: mappings, then the strip with autosave and the font size.
    mappingsFrame->setBounds (inset (block (xR, y0, f, mapH), r));
    {
        const auto fb = mappingsFrame->getBounds();
        const auto mxl = pct (W, 0.6), top = pct (H, 4.9);
        // The list starts 4.9 per cent of the page height below the frame's top, clear of the 4.2
        // per cent title bar, and stops 1 per cent above its bottom.
        midiMappingsList->setBounds (block (fb.getX() + mxl, fb.getY() + top, fb.getWidth() - 2 * mxl,
                                            juce::jmax (0, fb.getHeight() - top) - pct (H, 1)));
        setRowHeight (midiMappingsList.get(), pct (H, 5));
    }

    const auto s = juce::jmin (stripH, (int) (1.5 * H * 0.55 / 100.0));
    const auto G = juce::jmin (f, pct (f, 35));
    fontSizeSelector->setBounds (inset (block (xR + f - G, stripTop + s, G, stripH - s), r));

    {
        const auto rest = f - G;
        const auto i = juce::jmin (rest, pct (W, 0.4));
        const auto bw = juce::jmin (rest - i, pct (rest - i, 70));
        autosaveButton->setBounds (inset (block (xR + i, stripTop + s, bw, stripH - s), r));
    }

    // Left column: output and MIDI-learn channel.
    const auto L = juce::jmin (D, pct (D, 50));
    outputFrame->setBounds (inset (block (mx, topY, L, topH), r));
    const auto p = pct (H, 2.3);
    // Read from outputFrame after its bounds are set; both combos of the top row use this one
    // value and so stay level.
    const auto comboDrop = (int) (0.259 * outputFrame->getHeight());

    auto comboIn = [p, comboDrop] (juce::Rectangle<int> frame)
    {
        // Moved down below the title bar, and cut short where a low frame would leave it
        // hanging out of its bottom.
        const auto y = frame.getY() + p + comboDrop;
        return block (frame.getX() + p, y, frame.getWidth() - 2 * p, juce::jmin (frame.getHeight() - 2 * p, frame.getBottom() - y));
    };

    // One place serves both programs: the audio device combo if it was made, otherwise the
    // plug-in's MIDI output combo.
    if (auto* output = audioDeviceCombo != nullptr ? audioDeviceCombo.get() : pluginMidiOutputCombo.get())
        output->setBounds (comboIn (outputFrame->getBounds()));

    ccChannelFrame->setBounds (inset (block (mx + L, topY, D - L, topH), r));
    ccChannelCombo->setBounds (comboIn (ccChannelFrame->getBounds()));

    // Devices.
    deviceFrame->setBounds (inset (block (mx, devY, D, devH), r));
    const auto df = deviceFrame->getBounds();
    int lockHeight = 0;

    // The lock button takes room from the tabs only while its own tab is in front. The layout thus
    // depends on the current tab, and resized() has to run again after a tab change.
    if (deviceTabs->getCurrentTabIndex() == getFixedNotesOutputsTabIndex())
    {
        lockHeight = juce::jmin (df.getHeight(), pct (H, 4));
        const auto q = pct (W, 6);
        lockMidiOutputsButton->setBounds (block (df.getX() + q, df.getY() + df.getHeight() - pct (H, 2) - lockHeight,
                                                 df.getWidth() - 2 * q, lockHeight));
    }

    // The same 16.5 per cent as panicButton's width below, which sits at the right end of this tab
    // bar; change the two together.
    deviceTabs->tabBarCutPercent = 16.5f;
    deviceTabs->setBounds (block (df.getX(), df.getY(), df.getWidth(), df.getHeight() - lockHeight));
    setTabDepth (*deviceTabs, pct (H, 4.29), pct (H, 2));

    const auto editorHeight = getParentComponent() != nullptr ? getParentComponent()->getHeight() : H;
    const auto pw = juce::jmin (df.getWidth(), pct (df.getWidth(), 16.5));
    panicButton->setBounds (block (df.getRight() - pw, df.getY(), pw, (int) (editorHeight * 4.2 / 100.0)));

    setRowHeight (performanceList.get(), pct (H, 7.24));
    setRowHeight (midiInputsList.get(), pct (H, 4.62));
    setRowHeight (midiOutputsList.get(), pct (H, 5.5));
    setRowHeight (fixedNotesOutputList.get(), pct (H, 4.2));
    setRowHeight (midiImportList.get(), pct (H, 4.2));

    // Library.
    libraryFrame->setBounds (inset (block (mx, libY, D, libH), r));
    {
        const auto lf = libraryFrame->getBounds();
        const auto t = pct (H, 4.2), c = lf.getHeight() - t;
        const auto ew = juce::jmin (lf.getWidth(), pct (lf.getWidth(), 90));
        const auto hp = pct (W, 1.5), v = pct (H, 0.5);
        libraryPathEditor->setBounds (block (lf.getX() + hp, lf.getY() + t + v - pct (H, 0.45), ew - hp, c - 2 * v));
        // The font is derived from the editor's height, so this has to follow setBounds().
        libraryPathEditor->applyFontToAllText (TQResources::getNexaBoldFont ((float) libraryPathEditor->getHeight() * 0.35f, 0.1f));

        const auto b = lf.getWidth() - ew;
        const auto m = pct (H, 0.8);
        libraryLocationButton->setBounds (block (lf.getX() + ew + (int) (0.09 * b), lf.getY() + t + m,
                                                 b - (int) (0.09 * b) - (int) (0.13 * b), c - 2 * m));
    }

    // Groups.
    groupTabs->setBounds (inset (block (mx, grpY, D, grpH), r));
    setTabDepth (*groupTabs, pct (H, 4.29), pct (H, 2));
    // The frame lies on exactly the same rectangle as the tabs.
    groupFrame->setBounds (groupTabs->getBounds());
    setRowHeight (linearGroupList.get(), pct (H, 4.2));
    setRowHeight (chokeGroupList.get(), pct (H, 4.2));

    // Copies the panic button's column and size, so panicButton must have been placed first.
    groupResetButton->setBounds (panicButton->getX(), groupFrame->getY(), panicButton->getWidth(), panicButton->getHeight());
}

// Measured leftwards from the font size selector, so it holds only after resized() has placed
// that. paint() and fontSizeCaptionFont() both use it, which keeps the fitted font and the drawn
// text in step.
juce::Rectangle<int> TQSettingsPanel::fontSizeCaptionArea() const
{
    const auto W = getWidth();
    const auto sb = fontSizeSelector->getBounds();
    return { sb.getX() - pct (W, 2) - pct (W, 15.5), sb.getY(), pct (W, 15.5), sb.getHeight() };
}

void TQSettingsPanel::paint (juce::Graphics& g)
{
    const auto W = getWidth(), H = getHeight();
    // The gradient's points are in the parent's coordinates. They are moved into the page's on a
    // copy, so that the page's background continues the parent's and the shared gradient stays as
    // it is.
    auto grad = gradient;

    if (auto* parent = getParentComponent())
    {
        grad.point1 = getLocalPoint (parent, gradient.point1);
        grad.point2 = getLocalPoint (parent, gradient.point2);
    }

    const auto y2 = (int) grad.point2.y;
    const auto end = grad.getNumColours() >= 2 ? grad.getColour (grad.getNumColours() - 1) : juce::Colours::transparentBlack;

    // Below the gradient's end point the last colour goes on as a solid fill. It starts one pixel
    // early, and the gradient is drawn over that row, so cutting y2 to a whole number leaves no
    // open seam.
    g.setColour (end);
    g.fillRect (0, y2 - 1, W, juce::jmax (0, H - (y2 - 1)));

    // With fewer than two colours there is nothing to blend: the fill above was transparent and
    // this step is left out.
    if (grad.getNumColours() >= 2)
    {
        g.setGradientFill (grad);
        g.fillRect (0, juce::jmin (y2, 0), W, juce::jmax (0, y2));
    }

    g.setColour (TQPalette::text);
    g.setFont (fontSizeCaptionFont());
    g.drawText ("FONT SIZE", fontSizeCaptionArea(), juce::Justification::centredRight, true);
}

juce::Font TQSettingsPanel::fontSizeCaptionFont() const
{
    const auto area = fontSizeCaptionArea().toFloat();
    return TQFittedFont::fit (TQResources::getNexaBoldFont ((float) getHeight() * 1.2f / 100.0f, 0.1f), "FONT SIZE",
                              area.getWidth(), area.getHeight());
}
