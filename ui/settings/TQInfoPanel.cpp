/*
 * Draws the help overlay and builds its six link tiles, which open web or local addresses in the
 * default browser. The constructor resolves the addresses once, with the manual's coming from the
 * build or from the first shipped page found on disk. Layout is split in two: resized() places the
 * tiles by fractions of the panel's size, while paintButton() cuts text bands from the top and
 * then reads the first tile's position so that the credits clear the row. The credits come from
 * build strings that are split into names at each paint.
 */
#include "TQInfoPanel.h"

#include "TQPalette.h"
#include "TQResources.h"

#include "TQInfoSettings.h"

namespace
{
// Hands out a drawable that the caller owns, so a tile does not depend on the lifetime of the
// shared icon.
std::unique_ptr<juce::Drawable> iconCopy (const juce::String& name)
{
    if (auto* icon = TQResources::getIcon (name))
        return icon->createCopy();

    // An unknown name gives null, which the tile's painting checks before it draws.
    return {};
}

// The build's addresses are read as UTF-8, because a plain char pointer given to juce::String is
// expected to hold ASCII.
juce::URL urlOf (const char* text)
{
    return juce::URL (juce::String (juce::CharPointer_UTF8 (text)));
}
} // namespace

// The text holds one line break and is drawn into a box of at most two lines, so a longer text has
// no third line to flow into.
const juce::String TQInfoPanel::helpText = juce::String ("Below you will find links to user manuals, video tutorials, guides, access to our support,")
                                           + juce::String::repeatedString (" ", 26) + "\r\n"
                                           + "or you can connect with our team and other users to suggest new features on our community forum.";

// The order of the list is the order of preference, since getManualUrl() takes the first file that
// exists.
juce::Array<juce::File> TQInfoPanel::getManualCandidates()
{
    juce::Array<juce::File> result;
    // In a plugin JUCE gives the plugin's own binary here where it can, not the host's, so the
    // paths below stay relative to this product.
    const auto module = juce::File::getSpecialLocation (juce::File::currentExecutableFile).getParentDirectory();

    result.add (module.getChildFile ("manual/index.html"));
    // getChildFile() resolves the leading "..": a binary in /usr/bin leads to
    // /usr/share/tactera4/manual/index.html.
    result.add (module.getChildFile ("../share/tactera4/manual/index.html"));

    const juce::String buildDir (TQ_MANUAL_BUILD_DIR);

    // Without a build folder the list has two entries, otherwise three.
    if (buildDir.isNotEmpty())
        result.add (juce::File (buildDir).getChildFile ("index.html"));

    return result;
}

// A configured address wins without a look at the disk or the network.
juce::URL TQInfoPanel::getManualUrl()
{
    const auto configured = urlOf (TQ_INFO_MANUAL_URL);

    if (configured.toString (false).isNotEmpty())
        return configured;

    // existsAsFile() turns down a folder of the same name, so the search goes on to the next
    // candidate.
    for (auto& file : getManualCandidates())
        if (file.existsAsFile())
            return juce::URL (file);

    // An empty address leaves the tiles that use it visible, but their click does nothing.
    return {};
}

// Names are separated by "|" or ";", and blanks around them and empty entries are dropped: "A|
// B;;C" gives A, B and C. A heading outside 0 to 2 is clamped, so 7 reads the last list.
juce::StringArray TQInfoPanel::getCredits (int heading)
{
    const char* lists[] = { TQ_INFO_DEVELOPERS, TQ_INFO_DESIGNERS, TQ_INFO_ASSISTANTS };
    juce::StringArray names;
    names.addTokens (juce::String (juce::CharPointer_UTF8 (lists[juce::jlimit (0, 2, heading)])), "|;", "");
    names.trim();
    names.removeEmptyStrings();
    return names;
}

//==============================================================================
TQInfoPanel::TQHyperlinkButton::TQHyperlinkButton (const juce::String& c, const juce::URL& t,
                                                   const juce::String& normal, const juce::String& hover)
    : juce::Button (c), caption (c), target (t), normalImage (iconCopy (normal)), hoverImage (iconCopy (hover))
{
}

// Without an address there is nothing to launch, so the click ends here.
void TQInfoPanel::TQHyperlinkButton::clicked()
{
    if (target.toString (false).isNotEmpty())
        target.launchInDefaultBrowser();
}

// The tile is painted in layers: a fill over the whole tile, a second colour over the upper 80%,
// the image, then the caption in the lowest 20%. Under the mouse the second colour is left out, so
// the first fill shows through behind the hover image.
void TQInfoPanel::TQHyperlinkButton::paintButton (juce::Graphics& g, bool highlighted, bool)
{
    const auto w = (float) getWidth(), h = (float) getHeight();
    const auto corner = h * 0.01f;

    juce::Path tile;
    // The four flags round the two top corners and keep the bottom ones square.
    tile.addRoundedRectangle (0.0f, 0.0f, w, h, corner, corner, true, true, false, false);
    g.setColour (TQPalette::buttonFill);
    g.fillPath (tile);

    // The margin is 23% of the height on all four sides of the image part. At a height of 100 the
    // image gets 80 - 46 = 34 pixels, and a tile narrower than 46 gets a width of zero rather than
    // a negative one.
    const auto m = h * 0.23f;
    const auto imageArea = juce::Rectangle<float> (m, m, juce::jmax (0.0f, w - 2.0f * m), juce::jmax (0.0f, h * 0.8f - m - m));

    if (highlighted)
    {
        if (hoverImage != nullptr)
            hoverImage->drawWithin (g, imageArea, juce::RectanglePlacement::centred, 1.0f);
    }
    else
    {
        juce::Path upper;
        upper.addRoundedRectangle (0.0f, 0.0f, w, h * 0.8f, corner, corner, true, true, false, false);
        g.setColour (TQPalette::textBox);
        g.fillPath (upper);

        if (normalImage != nullptr)
            normalImage->drawWithin (g, imageArea, juce::RectanglePlacement::centred, 1.0f);
    }

    const auto band = (int) (h * 0.2f);
    g.setColour (TQPalette::text);
    g.setFont (TQResources::getNexaBoldFont (h * 0.08f, 0.1f));
    g.drawText (caption, juce::Rectangle<int> (0, getHeight() - band, getWidth(), band), juce::Justification::centred, true);
}

//==============================================================================
TQInfoPanel::TQInfoPanel (const juce::ColourGradient& g)
    : juce::Button ({}), gradient (g)
{
    // JUCE does not paint what lies behind an opaque component, hence the background that
    // paintButton() draws first.
    setOpaque (true);
    // Looked up once and shared by the Manual and Support tiles; a manual that appears on disk
    // later is found when the next panel is built.
    const auto manual = getManualUrl();

    // The index is both the number that getLink() takes and the place in the row from left to
    // right.
    links[0] = std::make_unique<TQHyperlinkButton> ("Manual", manual, "manual", "manualhover");
    links[1] = std::make_unique<TQHyperlinkButton> ("Videos", urlOf (TQ_INFO_VIDEOS_URL), "youtube", "youtubehover");
    links[2] = std::make_unique<TQHyperlinkButton> ("Support", manual, "support", "supporthover");
    links[3] = std::make_unique<TQHyperlinkButton> ("Website", urlOf (TQ_INFO_WEBSITE_URL), "website", "websitehover");
    links[4] = std::make_unique<TQHyperlinkButton> ("Forum", urlOf (TQ_INFO_FORUM_URL), "forum", "forumhover");
    links[5] = std::make_unique<TQHyperlinkButton> ("Join Us", urlOf (TQ_INFO_JOIN_URL), "email", "emailhover");

    for (auto& link : links)
        addAndMakeVisible (*link);
}

// Six equal columns lie between side margins of 5%, in a row that leaves 41% of the height free
// above and below.
void TQInfoPanel::resized()
{
    const auto W = getWidth(), H = getHeight();
    const auto insetX = (int) (W * 0.05);
    const auto column = (double) (W - 2 * insetX) / 6.0;
    const auto narrow = (int) (W * 0.002);
    const auto top = (int) (H * 0.41);
    const auto height = juce::jmax (0, H - 2 * top);
    auto x = insetX;
    const auto right = W - insetX;

    for (auto& link : links)
    {
        // The fraction of a column is cut off, so the row can end a few pixels early. At a width
        // of 1010 the margins are 50, a column is 910 / 6 = 151 whole pixels, and the sixth ends
        // at 956 of 960.
        const auto w = juce::jmax (0, juce::jmin ((int) column, right - x));
        link->setBounds (x + narrow, top, juce::jmax (0, w - 2 * narrow), height);
        x += w;
    }
}

void TQInfoPanel::paintButton (juce::Graphics& g, bool, bool)
{
    const auto W = (float) getWidth(), H = (float) getHeight();

    // Background: the editor's gradient continued, then its end colour.
    auto grad = gradient;

    // The gradient's points are in the parent's coordinates and are moved into the panel's own, on
    // a copy because the member refers to a shared gradient. With the panel 60 pixels down, an end
    // at 400 becomes 340.
    if (auto* parent = getParentComponent())
    {
        grad.point1 = getLocalPoint (parent, gradient.point1);
        grad.point2 = getLocalPoint (parent, gradient.point2);
    }

    const auto yEnd = grad.point2.y;

    if (grad.getNumColours() >= 2)
    {
        g.setGradientFill (grad);
        g.fillRect (juce::Rectangle<float> (0.0f, 0.0f, W, juce::jmax (0.0f, yEnd)));
        g.setColour (grad.getColour (grad.getNumColours() - 1));
    }
    else
    {
        g.setColour (TQPalette::gradientBottom);
    }

    // Starts one pixel above the gradient's end, so the two fills overlap and leave no seam when
    // that end falls between pixels.
    g.fillRect (juce::Rectangle<float> (0.0f, yEnd - 1.0f, W, juce::jmax (0.0f, H - yEnd + 1.0f)));

    // Text bands from the top.
    auto area = juce::Rectangle<float> (0.0f, H * 0.03f, W, juce::jmax (0.0f, H - 2.0f * H * 0.03f));
    // Takes a strip off the top of the remaining area, so the order of the calls is the layout,
    // and a call whose result is dropped makes a gap. Once the area is used up the strips are
    // empty and nothing runs past the bottom margin.
    auto band = [&area] (float height) { return area.removeFromTop (juce::jmin (area.getHeight(), height)); };
    const auto bright = TQPalette::text;

    {
        juce::AttributedString title;
        const auto font = TQResources::getNexaBoldFont (H * 0.018f, 0.1f);
        title.append (juce::String ("Tactera 4").toUpperCase() + ": ", font, bright);
        title.append ("VERSION 4.0.9", font, TQPalette::accentRed);
        title.setJustification (juce::Justification::centred);
        title.setWordWrap (juce::AttributedString::byWord);
        title.draw (g, band (H * 0.07f));
    }

    band (H * 0.10f);

    g.setColour (bright);
    g.setFont (TQResources::getNexaBoldFont (H * 0.015f, 0.1f));
    g.drawText ("Want to learn how to make the most out of our software?", band (H * 0.05f), juce::Justification::centred, true);

    g.setColour (TQPalette::secondaryText);
    g.setFont (TQResources::getNexaBoldFont (H * 0.016f, 0.1f));
    g.drawFittedText (helpText, band (H * 0.05f).toNearestInt(), juce::Justification::centred, 2, 1.0f);

    // Leaves room for the tiles. The margin and bands so far add up to 3 + 7 + 10 + 5 + 5 + 27 =
    // 57% of the height.
    band (H * 0.27f);

    // The link tiles reach 2% of the height below their band; the credits start under them
    // rather than hidden behind them.
    if (const auto linksBottom = (float) links[0]->getBottom(); links[0]->getHeight() > 0 && area.getY() < linksBottom)
        band (linksBottom - area.getY() + H * 0.01f);

    g.setColour (bright);
    g.setFont (TQResources::getNexaBoldFont (H * 0.013f, 0.1f));
    auto line = [&] (const juce::String& text, float height) { g.drawText (text, band (height), juce::Justification::centred, true); };

    const char* headings[] = { "Developers", "UI + Visual Design", "Administrative Assistant" };
    // The number of lines under each heading is fixed. A missing name reads as an empty string and
    // leaves a blank line, and names beyond the count are not drawn.
    const int counts[] = { 3, 2, 1 };

    for (int h = 0; h < 3; ++h)
    {
        line (headings[h], H * 0.02f);
        const auto names = getCredits (h);

        for (int n = 0; n < counts[h]; ++n)
            line (names[n], H * 0.015f);

        band (H * 0.02f);
    }

    line ("Special thanks to all Beta testers!", H * 0.015f);

    // The logo above the bottom margin.
    auto bottom = juce::Rectangle<float> (0.0f, H * 0.03f, W, juce::jmax (0.0f, H - 2.0f * H * 0.03f));
    // Measured from the bottom, apart from the text bands: the logo's strip lies between about 88%
    // and 93% of the height.
    bottom.removeFromBottom (juce::jmin (bottom.getHeight(), H * 0.04f));
    const auto logo = bottom.removeFromBottom (juce::jmin (bottom.getHeight(), H * 0.05f)).reduced (H * 0.006f);

    if (auto* icon = TQResources::getIcon ("OstrovaneLogoInfo"))
        if (! logo.isEmpty())
            icon->drawWithin (g, logo, juce::RectanglePlacement::centred, 1.0f);
}
