/*
 * Checks the embedded resources: raw data found by name, the registries of parsed drawables, icon
 * drawing, fonts and the word list behind random names. Raw lookups want the full resource name,
 * such as "squircle_svg", while the registries are keyed without the suffix, as "squircle".
 * Drawing is judged by painting into a transparent image and counting the pixels that changed. One
 * font test writes to the shared settings object and puts the old value back at its end.
 */
#include "TQGenres.h"
#include "TQTrackDefaults.h"
#include "TQResources.h"
#include "TQSettings.h"

#include <gtest/gtest.h>

#include <set>
#include <stdexcept>

namespace
{
// Counts each pixel that is not fully transparent, so faint antialiased edges count too.
int countPaintedPixels (const juce::Image& image)
{
    int painted = 0;

    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt (x, y).getAlpha() > 0)
                ++painted;

    return painted;
}

int paintedPixelsOf (const juce::Drawable* drawable)
{
    // Cleared on creation, so pixels with alpha afterwards come from the icon.
    juce::Image image (juce::Image::ARGB, 32, 32, true);
    juce::Graphics g (image);
    TQResources::drawIcon (g, drawable, { 0.0f, 0.0f, 32.0f, 32.0f }, juce::Colours::white, juce::RectanglePlacement::centred);
    return countPaintedPixels (image);
}

// Moves and closes do not count: a path made only of those has nothing to show.
bool hasLineOrCurve (const juce::Path& path)
{
    for (juce::Path::Iterator i (path); i.next();)
        if (i.elementType == juce::Path::Iterator::lineTo || i.elementType == juce::Path::Iterator::cubicTo
            || i.elementType == juce::Path::Iterator::quadraticTo)
            return true;

    return false;
}

juce::StringArray wordListLines()
{
    const auto data = TQResources::getWordListData();
    // Splits at "\n" only, so a "\r" stays on its line. One test checks for it, the other trims it
    // away.
    return juce::StringArray::fromTokens (data.toString(), "\n", "");
}
} // namespace

TEST (TQResourcesModules, LookupByFullResourceName)
{
    // Starts at -1 so that a size the lookup never wrote can be told from a written one; the
    // failing lookups below must set it to 0.
    int size = -1;
    const auto* data = TQResources::findIconData ("squircle_svg", size);
    ASSERT_NE (data, nullptr);
    EXPECT_GT (size, 0);
    EXPECT_TRUE (juce::String::fromUTF8 (data, size).contains ("<svg"));

    // A name without its suffix, an empty one, and two that exist only in the track icon and image
    // tables: the icon lookup does not search the others.
    for (const char* bad : { "squircle", "", "nounsnare1917617_svg", "HipHop_png" })
    {
        size = -1;
        EXPECT_EQ (TQResources::findIconData (bad, size), nullptr) << bad;
        EXPECT_EQ (size, 0) << bad;
    }

    size = -1;
    EXPECT_EQ (TQResources::findIconData (nullptr, size), nullptr);
    EXPECT_EQ (size, 0);

    EXPECT_NE (TQResources::findTrackIconData ("nounsnare1917617_svg", size), nullptr);
    EXPECT_GT (size, 0);
    EXPECT_NE (TQResources::findImageData ("HipHop_png", size), nullptr);
    EXPECT_GT (size, 0);
    EXPECT_EQ (TQResources::findImageData ("HipHop", size), nullptr);
    EXPECT_EQ (size, 0);
}

TEST (TQResourcesRegistries, HoldEveryResourceUnderItsKey)
{
    // Exact counts, so adding or removing an icon means changing these numbers.
    EXPECT_EQ (TQResources::getIcons().size(), 218u);
    EXPECT_EQ (TQResources::getTrackIcons().size(), 132u);

    for (const char* key : { "squircle", "dicebright", "TQ_infinity_new", "TacteraLogo3Ok", "OstrovaneLogoInfo",
                             "youtube", "youtubehover", "toggleON", "toggleOFFRed", "performance_cue" })
        EXPECT_NE (TQResources::getIcon (key), nullptr) << key;

    // An unknown key throws and does not return null, and the full resource name is an unknown key
    // here.
    EXPECT_THROW (TQResources::getIcon ("squircle_svg"), std::out_of_range);
    EXPECT_THROW (TQResources::getIcon (""), std::out_of_range);
}

TEST (TQResourcesRegistries, EveryIconParsesAndDrawsAnOutline)
{
    for (const auto* registry : { &TQResources::getIcons(), &TQResources::getTrackIcons() })
    {
        for (const auto& [key, drawable] : *registry)
        {
            // Fatal, because the next line dereferences the pointer.
            ASSERT_NE (drawable, nullptr) << key;
            const auto outline = drawable->getOutlineAsPath();
            EXPECT_TRUE (hasLineOrCurve (outline)) << key;
            EXPECT_FALSE (outline.getBounds().isEmpty()) << key;
            // More than 20 of the 1024 pixels, so a stray dot does not pass for an icon.
            EXPECT_GT (paintedPixelsOf (drawable.get()), 20) << key;
        }
    }
}

TEST (TQResourcesRegistries, EveryStyleImageDecodesAt300By300)
{
    // Begins at 1, leaving the first name in the table out.
    for (std::size_t genre = 1; genre < TQGenres::genreNames.size(); ++genre)
    {
        auto* drawable = dynamic_cast<juce::DrawableImage*> (TQResources::getImage (TQGenres::genreNames[genre]));
        ASSERT_NE (drawable, nullptr) << TQGenres::genreNames[genre];
        const auto image = drawable->getImage();
        ASSERT_TRUE (image.isValid()) << TQGenres::genreNames[genre];
        EXPECT_EQ (image.getWidth(), 300) << TQGenres::genreNames[genre];
        EXPECT_EQ (image.getHeight(), 300) << TQGenres::genreNames[genre];
        EXPECT_FALSE (image.hasAlphaChannel()) << TQGenres::genreNames[genre];
    }

    // The set holds each drawable once, so the number below counts different images and not names.
    std::set<const juce::Drawable*> distinct;
    for (std::size_t genre = 1; genre < TQGenres::genreNames.size(); ++genre)
        distinct.insert (TQResources::getImage (TQGenres::genreNames[genre]));
    EXPECT_EQ (distinct.size(), 67u);

    // Spaces, "&" and "-" make no difference in these names: both spellings reach the very same
    // drawable.
    EXPECT_EQ (TQResources::getImage ("Drum & Bass"), TQResources::getImage ("DrumBass"));
    EXPECT_EQ (TQResources::getImage ("Lo-Fi"), TQResources::getImage ("LoFi"));
    EXPECT_EQ (TQResources::getImage ("R&B"), TQResources::getImage ("RB"));
    EXPECT_NE (TQResources::getImage ("Hip Hop"), TQResources::getImage ("Trip Hop"));
    EXPECT_THROW (TQResources::getImage ("-"), std::out_of_range);
}

TEST (TQResourcesRegistries, TrackIconsFallBackToTheTracksDefault)
{
    for (const auto* key : TQTrackDefaults::defaultTrackIcons)
        EXPECT_TRUE (TQResources::hasTrackIcon (key)) << key;

    auto* snare = TQResources::getTrackIcon ("nounsnare1917617");
    ASSERT_NE (snare, nullptr);
    EXPECT_FALSE (TQResources::hasTrackIcon ("nounkazoo12345"));
    // An unknown or empty key falls back to the default icon of the track whose index is given;
    // index 1 has the snare.
    EXPECT_EQ (TQResources::getTrackIcon ("nounkazoo12345", 1), snare);
    EXPECT_EQ (TQResources::getTrackIcon ("", 1), snare);
    // An index beyond the tracks falls back once more, to the first track's default.
    EXPECT_EQ (TQResources::getTrackIcon ("nounkazoo12345", 99), TQResources::getTrackIcon (TQTrackDefaults::defaultTrackIcons[0]));
    // A known key wins over the track's default.
    EXPECT_EQ (TQResources::getTrackIcon ("nounvinyl7223090", 1), TQResources::getTrackIcon ("nounvinyl7223090"));
    EXPECT_NE (TQResources::getTrackIcon ("nounvinyl7223090", 1), snare);
}

TEST (TQResourcesDrawing, DrawIconFitsTheOutlineCentred)
{
    juce::Image image (juce::Image::ARGB, 30, 10, true);
    {
        // The graphics context is gone before the pixels are read.
        juce::Graphics g (image);
        TQResources::drawIcon (g, TQResources::getIcon ("squircle"), { 0.0f, 0.0f, 30.0f, 10.0f },
                               juce::Colours::red, juce::RectanglePlacement::centred);
    }

    // The squircle's outline is square: it lands 10 high in the middle third.
    EXPECT_EQ (image.getPixelAt (15, 5), juce::Colours::red);
    // A square fitted into 30 by 10 becomes 10 by 10 and starts at x = (30 - 10) / 2 = 10. So x =
    // 4 and x = 25 lie outside it, while 11 and 18 lie just inside its left and right edges.
    EXPECT_EQ (image.getPixelAt (15, 1).getAlpha(), 255);
    EXPECT_EQ (image.getPixelAt (4, 5).getAlpha(), 0);
    EXPECT_EQ (image.getPixelAt (25, 5).getAlpha(), 0);
    EXPECT_GT (image.getPixelAt (11, 5).getAlpha(), 0);
    EXPECT_GT (image.getPixelAt (18, 5).getAlpha(), 0);

    // The icon's own fill colour plays no part.
    const auto pixel = image.getPixelAt (15, 5);
    EXPECT_EQ (pixel.getRed(), 255);
    EXPECT_EQ (pixel.getGreen(), 0);
}

TEST (TQResourcesDrawing, EmptyOutlinesAndNullDrawablesDrawNothing)
{
    EXPECT_EQ (paintedPixelsOf (nullptr), 0);
    // A bitmap drawable has no vector outline, so there is nothing to fill.
    EXPECT_EQ (paintedPixelsOf (TQResources::getImage ("House")), 0);

    juce::DrawablePath emptyPath;
    EXPECT_EQ (paintedPixelsOf (&emptyPath), 0);
}

TEST (TQResourcesDrawing, AddDrawablesKeepsBrokenEntriesEmptyAndSkipsUnknownNames)
{
    static const char brokenSvg[] = "<svg this is not";
    // "P" is not a hex digit, so the escape ends after 89 and the array holds three bytes and the
    // terminator. The sizes below subtract one to leave the terminator out.
    static const char shortPng[] = "\x89PN";

    const auto lookup = [] (const char* name, int& size) -> const char*
    {
        const juce::String n (name);
        if (n == "broken_svg")  { size = (int) sizeof (brokenSvg) - 1; return brokenSvg; }
        if (n == "short_PNG")   { size = (int) sizeof (shortPng) - 1; return shortPng; }
        if (n == "good_svg")    return TQResources::findIconData ("squircle_svg", size);
        // Hands out valid drawing data, so if this entry is left out, it is because of its name
        // and not its content.
        if (n == "readme_txt")  return TQResources::findIconData ("squircle_svg", size);
        size = 0;
        return nullptr;
    };

    const char* names[] = { "broken_svg", "short_PNG", "good_svg", "missing_svg", "readme_txt", "_svg" };
    TQResources::DrawableMap map;
    // The count is passed by hand and must match the length of `names`. Three of the six become
    // entries: "broken", "short" and "good".
    TQResources::addDrawables (map, names, 6, lookup);

    EXPECT_EQ (map.size(), 3u);
    ASSERT_EQ (map.count ("broken"), 1u);
    // Text that fails to parse keeps its key with a null drawable, so users of the map must expect
    // null.
    EXPECT_EQ (map.at ("broken"), nullptr);
    ASSERT_EQ (map.count ("short"), 1u);
    auto* image = dynamic_cast<juce::DrawableImage*> (map.at ("short").get());
    ASSERT_NE (image, nullptr);
    // A cut-off bitmap is kept differently: the drawable exists, but its image is invalid.
    EXPECT_FALSE (image->getImage().isValid());
    ASSERT_EQ (map.count ("good"), 1u);
    EXPECT_NE (map.at ("good"), nullptr);
}

TEST (TQResourcesFonts, HeightFollowsTheFontSizeSetting)
{
    using Getter = juce::Font (*) (float, float, int);
    // The form with three parameters takes the extra height as an argument, so these checks do not
    // depend on the stored setting.
    const Getter getters[] = { TQResources::getNexaBoldFont, TQResources::getWavehausBoldFont,
                               TQResources::getWavehausSemiBoldFont, TQResources::getWavehausExtraBoldFont };

    for (auto getter : getters)
    {
        EXPECT_FLOAT_EQ (getter (20.0f, 0.1f, 0).getHeight(), 20.0f);
        // The extra height is a percentage: 20 * (1 + 10 / 100) = 22.
        EXPECT_FLOAT_EQ (getter (20.0f, 0.1f, 10).getHeight(), 22.0f);
        EXPECT_FLOAT_EQ (getter (20.0f, 0.1f, 20).getHeight(), 24.0f);
        EXPECT_FLOAT_EQ (getter (20.0f, 0.1f, 10).getExtraKerningFactor(), 0.1f);
        EXPECT_FLOAT_EQ (getter (20.0f, 0.0f, 0).getExtraKerningFactor(), 0.0f);
        // Heights are held between 0.1 and 10000, so zero and negative requests give the smallest
        // font.
        EXPECT_FLOAT_EQ (getter (0.0f, 0.1f, 0).getHeight(), 0.1f);
        EXPECT_FLOAT_EQ (getter (-5.0f, 0.1f, 0).getHeight(), 0.1f);
        EXPECT_FLOAT_EQ (getter (20000.0f, 0.1f, 0).getHeight(), 10000.0f);

        // Built on one shared typeface.
        EXPECT_EQ (getter (12.0f, 0.1f, 0).getTypefacePtr().get(), getter (30.0f, 0.0f, 20).getTypefacePtr().get());
        EXPECT_TRUE (getter (20.0f, 0.1f, 0) == getter (20.0f, 0.1f, 0));
    }

    EXPECT_FLOAT_EQ (TQResources::scaledFontHeight (15.0f, 15), 17.25f);
}

TEST (TQResourcesFonts, GettersReadTheSettingOnEveryCall)
{
    auto& settings = TQSettings::instance();
    // Restored on the last line. The checks in between are all non-fatal, so a failed one does not
    // skip the restoring.
    const auto saved = settings.extraFontHeight.load();

    struct Case { int setting; float height; };
    for (const auto& c : { Case { 0, 20.0f }, Case { 10, 22.0f }, Case { 20, 24.0f }, Case { 15, 23.0f } })
    {
        settings.extraFontHeight = c.setting;
        EXPECT_EQ (TQResources::getExtraFontHeight(), c.setting);
        // Called without the extra height, so the getter has to take it from the setting just
        // stored: 15 gives 20 * 1.15 = 23.
        EXPECT_FLOAT_EQ (TQResources::getNexaBoldFont (20.0f, 0.1f).getHeight(), c.height) << c.setting;
        EXPECT_FLOAT_EQ (TQResources::getWavehausBoldFont (20.0f, 0.1f).getHeight(), c.height) << c.setting;
        EXPECT_FLOAT_EQ (TQResources::getWavehausSemiBoldFont (20.0f, 0.1f).getHeight(), c.height) << c.setting;
        EXPECT_FLOAT_EQ (TQResources::getWavehausExtraBoldFont (20.0f, 0.1f).getHeight(), c.height) << c.setting;
        EXPECT_FLOAT_EQ (TQResources::getNexaBoldFont (20.0f, 0.1f).getExtraKerningFactor(), 0.1f);
    }

    // A font already handed out keeps its height when the setting changes.
    settings.extraFontHeight = 0;
    const auto earlier = TQResources::getNexaBoldFont (20.0f, 0.1f);
    settings.extraFontHeight = 20;
    EXPECT_FLOAT_EQ (earlier.getHeight(), 20.0f);

    settings.extraFontHeight = saved;
}

TEST (TQResourcesFonts, FacesAreTheEmbeddedFamilies)
{
    EXPECT_EQ (TQResources::getNexaBoldFont (20.0f, 0.1f, 0).getTypefacePtr()->getName(), "League Spartan");
    EXPECT_EQ (TQResources::getWavehausBoldFont (20.0f, 0.1f, 0).getTypefacePtr()->getName(), "Manrope");
    EXPECT_TRUE (TQResources::getWavehausSemiBoldFont (20.0f, 0.1f, 0).getTypefacePtr()->getName().startsWith ("Manrope"));
    EXPECT_TRUE (TQResources::getWavehausExtraBoldFont (20.0f, 0.1f, 0).getTypefacePtr()->getName().startsWith ("Manrope"));
    // The two share a family name but must be separate faces, or one weight would be drawn in
    // place of the other.
    EXPECT_NE (TQResources::getWavehausSemiBoldFont (20.0f, 0.1f, 0).getTypefacePtr().get(),
               TQResources::getWavehausExtraBoldFont (20.0f, 0.1f, 0).getTypefacePtr().get());

    // The faces draw real glyphs.
    const auto font = TQResources::getWavehausBoldFont (20.0f, 0.1f, 0);
    EXPECT_GT (font.getStringWidthFloat ("DEFAULT"), 20.0f);
}

TEST (TQResourcesWordList, FiveThousandLowerCaseTwoWordLines)
{
    const auto data = TQResources::getWordListData();
    const auto text = data.toString();
    // With no line break at the end, splitting gives no extra empty line, and the count below is
    // exact.
    EXPECT_FALSE (text.endsWith ("\n"));
    EXPECT_FALSE (text.endsWith ("\r"));
    EXPECT_EQ (text.indexOf ("\n\n"), -1);

    const auto lines = wordListLines();
    ASSERT_EQ (lines.size(), 5000);

    for (int i = 0; i < lines.size(); ++i)
    {
        auto line = lines[i];

        if (i < lines.size() - 1)
        {
            // Each line but the last still carries its "\r" after the split. It is taken off here
            // so that the next check can refuse a stray one inside the line.
            ASSERT_TRUE (line.endsWith ("\r")) << i;
            line = line.dropLastCharacters (1);
        }

        ASSERT_FALSE (line.containsChar ('\r')) << i;
        EXPECT_TRUE (line.containsOnly ("abcdefghijklmnopqrstuvwxyz -")) << line;
        // At least two words separated by a space; a hyphen does not separate words here.
        EXPECT_GE (juce::StringArray::fromTokens (line, " ", "").size(), 2) << line;
    }
}

TEST (TQResourcesWordList, RandomNamesAreWholeLinesIncludingFirstAndLast)
{
    auto lines = wordListLines();
    // Takes off the "\r" endings, without which the names returned below would not match.
    lines.trim();

    // Tries seeds from 1 upwards until a new generator's first draw below 5000 is the wanted
    // index. This holds only while getRandomName makes that same draw first; a different range or
    // an earlier draw would pick another line.
    const auto seedDrawing = [] (int wanted)
    {
        for (juce::int64 seed = 1;; ++seed)
            if (juce::Random (seed).nextInt (5000) == wanted)
                return seed;
    };

    juce::Random first (seedDrawing (0));
    EXPECT_EQ (TQResources::getRandomName (first), lines[0]);

    // Index 4999 is the last line, the one without a line ending, so an error of one at the end of
    // the range shows up here.
    juce::Random last (seedDrawing (4999));
    EXPECT_EQ (TQResources::getRandomName (last), lines[4999]);

    for (int i = 0; i < 50; ++i)
    {
        // Without a generator argument the draw is not seeded by the test, so only properties true
        // of any line are checked.
        const auto name = TQResources::getRandomName();
        EXPECT_TRUE (name.isNotEmpty());
        EXPECT_FALSE (name.containsAnyOf ("\r\n"));
        EXPECT_TRUE (lines.contains (name)) << name;
    }
}
