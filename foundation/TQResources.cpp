/*
 * Serves the embedded drawables, fonts and random names. Drawables are decoded once into three
 * maps on first use and then found by resource name without its suffix; the pointers handed out
 * stay owned by those maps. Fonts are copies of faces that live in a JUCE singleton, scaled by a
 * setting unless the caller passes its own value. Names come from one shared word-list stream,
 * read under a lock because each reader moves its position.
 */
#include "TQResources.h"

#include "TQBinaryData.h"
#include "TQTrackDefaults.h"
#include "TQResourceNames.h"
#include "TQSettings.h"

#include <array>
#include <stdexcept>

namespace
{
    // Hashes byte by byte as 31 * hash + c, wrapping at 32 bits: "ab" gives 31 * 97 + 98 = 3105.
    // The result has to match the hashes stored in the resource tables. The cast to signed char
    // makes bytes above 127 negative on every platform, whether or not its plain char is signed.
    std::uint32_t resourceNameHash (const char* name) noexcept
    {
        std::uint32_t hash = 0;

        for (auto* p = name; *p != 0; ++p)
            hash = 31u * hash + static_cast<std::uint32_t> (static_cast<std::int32_t> (static_cast<signed char> (*p)));

        return hash;
    }

    // Finds the entry by hash alone, without comparing names, so the hashes within one set have to
    // be distinct; a later duplicate is not reached. size is 0 whenever null is returned, for an
    // empty or unknown name as for an entry without data.
    template <std::size_t N>
    const char* findInSet (const TQResourceName (&set)[N], const char* name, int& size)
    {
        size = 0;

        if (name == nullptr || *name == 0)
            return nullptr;

        const auto hash = resourceNameHash (name);

        for (const auto& entry : set)
        {
            if (entry.hash == hash)
            {
                int found = 0;

                if (auto* data = TQBinaryData::getNamedResource (entry.name, found))
                {
                    size = found;
                    return data;
                }

                return nullptr;
            }
        }

        return nullptr;
    }

    template <std::size_t N>
    std::array<const char*, N> namesOf (const TQResourceName (&set)[N])
    {
        std::array<const char*, N> names {};

        for (std::size_t i = 0; i < N; ++i)
            names[i] = set[i].name;

        return names;
    }

    struct Registries
    {
        Registries()
        {
            const auto iconNames = namesOf (tqIconResourceNames);
            const auto trackIconNames = namesOf (tqTrackIconResourceNames);
            const auto imageNames = namesOf (tqImageResourceNames);

            TQResources::addDrawables (icons, iconNames.data(), (int) iconNames.size(), TQResources::findIconData);
            TQResources::addDrawables (trackIcons, trackIconNames.data(), (int) trackIconNames.size(), TQResources::findTrackIconData);
            TQResources::addDrawables (images, imageNames.data(), (int) imageNames.size(), TQResources::findImageData);
        }

        TQResources::DrawableMap icons, trackIcons, images;
    };

    // Built on the first call, and only once even if several threads arrive together, as C++
    // guarantees for local statics.
    const Registries& registries()
    {
        static const Registries instance;
        return instance;
    }

    // Throws for an unknown key, so getIcon() and getImage() need a key that exists, while
    // getTrackIcon() does its own search and can return null.
    juce::Drawable* lookUp (const TQResources::DrawableMap& map, const juce::String& key)
    {
        const auto found = map.find (key);

        if (found == map.end())
            throw std::out_of_range ("invalid unordered_map<K, T> key");

        return found->second.get();
    }

    //==============================================================================
    struct Face
    {
        Face (const void* data, int size)
            : typeface (juce::Typeface::createSystemTypefaceFor (data, (size_t) size)),
              font (typeface)
        {
        }

        // Declared before font, which is built from it: members are initialised in this order.
        juce::Typeface::Ptr typeface;
        juce::Font font;
    };

    juce::Font fontOf (const Face& face, float height, float extraKerning, int extraFontHeight)
    {
        // A copy, so that the height and kerning set for one caller leave the shared face as it
        // was.
        auto font = face.font;
        font.setHeight (TQResources::scaledFontHeight (height, extraFontHeight));
        return font.withExtraKerningFactor (extraKerning);
    }

    /** The four faces, made from the embedded bytes on first use. They are released when
        JUCE shuts down (so no glyph of theirs outlives the library) and made again should
        a later instance of the program start in the same process. */
    class EmbeddedFaces : public juce::DeletedAtShutdown
    {
    public:
        // The pairing made here decides what the font getters return; the members' names differ
        // from those of the embedded files they are built from.
        EmbeddedFaces()
            : nexaBold (TQBinaryData::LeagueSpartanBold_otf, TQBinaryData::LeagueSpartanBold_otfSize),
              wavehausBold (TQBinaryData::ManropeBold_ttf, TQBinaryData::ManropeBold_ttfSize),
              wavehausSemiBold (TQBinaryData::ManropeSemiBold_ttf, TQBinaryData::ManropeSemiBold_ttfSize),
              wavehausExtraBold (TQBinaryData::ManropeExtraBold_ttf, TQBinaryData::ManropeExtraBold_ttfSize)
        {
        }

        // Without this, getInstance() would go on returning the deleted object after a shutdown.
        ~EmbeddedFaces() override { clearSingletonInstance(); }

        const Face nexaBold, wavehausBold, wavehausSemiBold, wavehausExtraBold;

        JUCE_DECLARE_SINGLETON (EmbeddedFaces, false)
    };

    //==============================================================================
    struct WordList
    {
        // Guards the stream's position and lineCount, which all callers share.
        juce::CriticalSection lock;
        juce::MemoryInputStream stream { TQBinaryData::wordlist_txt, (size_t) TQBinaryData::wordlist_txtSize, false };
        int lineCount = -1;
    };

    WordList& wordList()
    {
        static WordList list;
        return list;
    }
}

JUCE_IMPLEMENT_SINGLETON (EmbeddedFaces)

//==============================================================================
const char* TQResources::findIconData (const char* name, int& size)        { return findInSet (tqIconResourceNames, name, size); }
const char* TQResources::findTrackIconData (const char* name, int& size)   { return findInSet (tqTrackIconResourceNames, name, size); }
const char* TQResources::findImageData (const char* name, int& size)       { return findInSet (tqImageResourceNames, name, size); }

// Decodes the named resources and files each under its name without the last four characters:
// "gear_svg" and "gear_png" both become "gear", and the later one replaces the earlier. Names with
// another ending, or without data, are skipped.
void TQResources::addDrawables (DrawableMap& map, const char* const* names, int count, LookupFunction lookup)
{
    if (names == nullptr || lookup == nullptr)
        return;

    for (int i = 0; i < count; ++i)
    {
        const juce::String name (names[i]);
        const auto isSvg = name.endsWithIgnoreCase ("_svg");

        if (! isSvg && ! name.endsWithIgnoreCase ("_png"))
            continue;

        int size = 0;
        const auto* data = lookup (names[i], size);

        if (data == nullptr)
            continue;

        std::unique_ptr<juce::Drawable> drawable;

        if (isSvg)
        {
            // Null when the data cannot be made into a drawable; the key is still stored, with a
            // null pointer that lookUp() returns instead of throwing.
            drawable = juce::Drawable::createFromImageData (data, (size_t) size);
        }
        else
        {
            juce::Image image;

            // Fewer than five bytes are not given to the decoders; the entry then holds a picture
            // without an image.
            if (size >= 5)
                image = juce::ImageFileFormat::loadFrom (data, (size_t) size);

            auto picture = std::make_unique<juce::DrawableImage>();
            picture->setImage (image);
            drawable = std::move (picture);
        }

        const auto key = name.length() > 4 ? name.dropLastCharacters (4) : juce::String();
        map[key] = std::move (drawable);
    }
}

const TQResources::DrawableMap& TQResources::getIcons()       { return registries().icons; }
const TQResources::DrawableMap& TQResources::getTrackIcons()  { return registries().trackIcons; }

juce::Drawable* TQResources::getIcon (const juce::String& key)
{
    return lookUp (registries().icons, key);
}

bool TQResources::hasTrackIcon (const juce::String& key) noexcept
{
    const auto& map = registries().trackIcons;
    return map.find (key) != map.end();
}

juce::String TQResources::getDefaultTrackIconKey (int trackIndex) noexcept
{
    // An index outside the table, negative ones included, falls back to the first icon.
    const auto index = trackIndex >= 0 && trackIndex < (int) TQTrackDefaults::defaultTrackIcons.size() ? trackIndex : 0;
    return TQTrackDefaults::defaultTrackIcons[(size_t) index];
}

// Tries the key, then the default for the track. Being noexcept it cannot use lookUp(), so it
// reports failure by returning null.
juce::Drawable* TQResources::getTrackIcon (const juce::String& key, int trackIndex) noexcept
{
    const auto& map = registries().trackIcons;

    auto found = map.find (key);

    if (found == map.end())
        found = map.find (getDefaultTrackIconKey (trackIndex));

    return found != map.end() ? found->second.get() : nullptr;
}

// Makes the key by removing each space, hyphen and ampersand, so "Drum & Bass" looks up
// "DrumBass".
juce::Drawable* TQResources::getImage (const juce::String& styleName)
{
    return lookUp (registries().images, styleName.removeCharacters (" -&"));
}

// Fills the drawable's outline in one colour, so the drawable's own colours do not show. The
// outline is a separate path, so transforming it leaves the shared drawable untouched.
void TQResources::drawIcon (juce::Graphics& g, const juce::Drawable* drawable, juce::Rectangle<float> area,
                            juce::Colour colour, juce::RectanglePlacement placement)
{
    if (drawable == nullptr)
        return;

    auto outline = drawable->getOutlineAsPath();
    const auto bounds = outline.getBounds();

    // An outline with no width or no height cannot be scaled to fit, so it keeps its own
    // coordinates.
    if (bounds.getWidth() > 0.0f && bounds.getHeight() > 0.0f)
        outline.applyTransform (placement.getTransformToFit (bounds, area));

    if (! TQResources::hasLineOrCurve (outline))
        return;

    g.setColour (colour);
    g.fillPath (outline);
}

//==============================================================================
float TQResources::scaledFontHeight (float height, int extraFontHeight) noexcept
{
    // extraFontHeight is a percentage: height 20 with 10 extra gives 20 * 1.1 = 22.
    return height * (static_cast<float> (extraFontHeight) / 100.0f + 1.0f);
}

int TQResources::getExtraFontHeight()
{
    // Clamped, so the setting enlarges fonts by at most a fifth and never shrinks them; the
    // overloads that take a value do not clamp it.
    return juce::jlimit (0, 20, TQSettings::instance().extraFontHeight.load());
}

juce::Font TQResources::getNexaBoldFont (float height, float extraKerning)
{
    return getNexaBoldFont (height, extraKerning, getExtraFontHeight());
}

juce::Font TQResources::getWavehausBoldFont (float height, float extraKerning)
{
    return getWavehausBoldFont (height, extraKerning, getExtraFontHeight());
}

juce::Font TQResources::getWavehausSemiBoldFont (float height, float extraKerning)
{
    return getWavehausSemiBoldFont (height, extraKerning, getExtraFontHeight());
}

juce::Font TQResources::getWavehausExtraBoldFont (float height, float extraKerning)
{
    return getWavehausExtraBoldFont (height, extraKerning, getExtraFontHeight());
}

juce::Font TQResources::getNexaBoldFont (float height, float extraKerning, int extraFontHeight)
{
    // Asks for the instance each time: a stored pointer would dangle once JUCE's shutdown deletes
    // the faces.
    return fontOf (EmbeddedFaces::getInstance()->nexaBold, height, extraKerning, extraFontHeight);
}

juce::Font TQResources::getWavehausBoldFont (float height, float extraKerning, int extraFontHeight)
{
    return fontOf (EmbeddedFaces::getInstance()->wavehausBold, height, extraKerning, extraFontHeight);
}

juce::Font TQResources::getWavehausSemiBoldFont (float height, float extraKerning, int extraFontHeight)
{
    return fontOf (EmbeddedFaces::getInstance()->wavehausSemiBold, height, extraKerning, extraFontHeight);
}

juce::Font TQResources::getWavehausExtraBoldFont (float height, float extraKerning, int extraFontHeight)
{
    return fontOf (EmbeddedFaces::getInstance()->wavehausExtraBold, height, extraKerning, extraFontHeight);
}

//==============================================================================
juce::String TQResources::getRandomName()
{
    juce::Random random;
    return getRandomName (random);
}

juce::String TQResources::getRandomName (juce::Random& random)
{
    auto& list = wordList();
    const juce::ScopedLock sl (list.lock);

    // Counts once, up to the first empty line or the end, so a blank line hides the words after
    // it. An empty list gives 0, is not counted again and yields an empty name.
    if (list.lineCount < 0)
    {
        const auto position = list.stream.getPosition();
        int count = 0;

        while (list.stream.readNextLine().isNotEmpty())
            ++count;

        list.lineCount = count;
        list.stream.setPosition (position);
    }

    if (list.lineCount <= 0)
        return {};

    // With 3 words the index is 0 to 2; index 2 reads three lines from the start and the third is
    // the result.
    const auto index = random.nextInt (list.lineCount);

    list.stream.setPosition (0);
    juce::String line;

    for (int i = 0; i <= index; ++i)
        line = list.stream.readNextLine();

    return line;
}

juce::MemoryBlock TQResources::getWordListData()
{
    return { TQBinaryData::wordlist_txt, (size_t) TQBinaryData::wordlist_txtSize };
}

// Moves and closing elements alone leave nothing to fill, so drawIcon() skips such a path.
bool TQResources::hasLineOrCurve (const juce::Path& path)
{
    for (juce::Path::Iterator i (path); i.next();)
        if (i.elementType == juce::Path::Iterator::lineTo
            || i.elementType == juce::Path::Iterator::quadraticTo
            || i.elementType == juce::Path::Iterator::cubicTo)
            return true;

    return false;
}
