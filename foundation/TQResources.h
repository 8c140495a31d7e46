#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <unordered_map>

/** The compiled-in resources: the icon, track-icon and style-image registries, the four
    faces of the interface and the word list of random preset names.

    The registries are built once, on the first call of any registry accessor, and are
    read-only afterwards, so any thread may read them. */
class TQResources
{
public:
    using DrawableMap = std::unordered_map<juce::String, std::unique_ptr<juce::Drawable>>;

    /** A resource module's lookup: bytes and size of a resource name, or nullptr and 0. */
    using LookupFunction = const char* (*) (const char* resourceNameUTF8, int& dataSizeInBytes);

    /** True when a path draws anything: at least one line or curve segment. */
    static bool hasLineOrCurve (const juce::Path& path);

    //==============================================================================
    /** The bytes of an interface icon ("squircle_svg"), or nullptr with size 0. */
    static const char* findIconData (const char* resourceNameUTF8, int& dataSizeInBytes);
    /** The bytes of a track icon ("nounsnare1917617_svg"), or nullptr with size 0. */
    static const char* findTrackIconData (const char* resourceNameUTF8, int& dataSizeInBytes);
    /** The bytes of a style image ("HipHop_png"), or nullptr with size 0. */
    static const char* findImageData (const char* resourceNameUTF8, int& dataSizeInBytes);

    /** Fills a registry from a module's names: parses "_svg" resources as drawables and
        decodes "_png" resources into image drawables, keyed by the name without its suffix. */
    static void addDrawables (DrawableMap& map, const char* const* names, int count, LookupFunction lookup);

    //==============================================================================
    static const DrawableMap& getIcons();
    static const DrawableMap& getTrackIcons();

    /** The icon of a key of the interface icons; throws std::out_of_range for any other key.
        Callers pass literal keys only. The pointer stays owned by the registry. */
    static juce::Drawable* getIcon (const juce::String& key);

    /** The track icon of a key. A key that is not in the registry (an old or foreign
        preset's icon name) gives the default icon of the track with that index (the first
        track's for an index outside 0 to 7), so this never throws. */
    static juce::Drawable* getTrackIcon (const juce::String& key, int trackIndex = 0) noexcept;

    /** True when the key names a track icon of the registry. */
    static bool hasTrackIcon (const juce::String& key) noexcept;

    /** The key of the default icon of a track (index 0 to 7; others give track 0's). */
    static juce::String getDefaultTrackIconKey (int trackIndex) noexcept;

    /** The picture of a style name; spaces, '-' and '&' are removed first, so "Drum & Bass"
        finds "DrumBass". Throws std::out_of_range for a name without a picture ("-"). */
    static juce::Drawable* getImage (const juce::String& styleName);

    /** Fills the drawable's outline in one colour inside the area, placed as the placement
        says (callers use juce::RectanglePlacement::centred). A null drawable or an empty
        outline draws nothing. */
    static void drawIcon (juce::Graphics& g, const juce::Drawable* drawable, juce::Rectangle<float> area,
                          juce::Colour colour, juce::RectanglePlacement placement);

    //==============================================================================
    /** Fonts of the four faces at a height enlarged by the "extraFontHeight" setting
        (percent), with the given extra kerning factor. */
    static juce::Font getNexaBoldFont (float height, float extraKerning);
    static juce::Font getWavehausBoldFont (float height, float extraKerning);
    static juce::Font getWavehausSemiBoldFont (float height, float extraKerning);
    static juce::Font getWavehausExtraBoldFont (float height, float extraKerning);

    /** The same with the font enlargement given instead of read from the settings. */
    static juce::Font getNexaBoldFont (float height, float extraKerning, int extraFontHeight);
    static juce::Font getWavehausBoldFont (float height, float extraKerning, int extraFontHeight);
    static juce::Font getWavehausSemiBoldFont (float height, float extraKerning, int extraFontHeight);
    static juce::Font getWavehausExtraBoldFont (float height, float extraKerning, int extraFontHeight);

    /** The height a font of the requested height gets with the given enlargement:
        height * (extraFontHeight / 100 + 1) in single precision. */
    static float scaledFontHeight (float height, int extraFontHeight) noexcept;

    /** The current "extraFontHeight" setting (0 to 20). */
    static int getExtraFontHeight();

    //==============================================================================
    /** A random line of the word list ("adjective noun"), without its line break.
        Message thread. */
    static juce::String getRandomName();

    /** The same, drawing the line with the given generator. */
    static juce::String getRandomName (juce::Random& random);

    /** The raw word list: 5,000 lines separated by CR LF, no break after the last. */
    static juce::MemoryBlock getWordListData();

private:
    TQResources() = delete;
};
