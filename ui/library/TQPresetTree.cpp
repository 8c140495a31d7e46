/*
 * Holds what preset lists share: references to the manager's services, and the data and picture of
 * a preset drag.
 */
#include "TQPresetTree.h"

#include "TQManager.h"
#include "TQPalette.h"
#include "TQResources.h"

TQPresetTree::TQPresetTree (TQManager& m, TQTagSelectorPanel* selector)
    : manager (m),
      presetManager (m.getPresetManager()),
      popups (m.getPopups()),
      tagSelector (selector)
{
}

TQPresetTree::~TQPresetTree() = default;

// Gives an array of strings, one per key in the given order, each key prefixed with "p".
juce::var TQPresetTree::makeDragDescription (const juce::StringArray& keys)
{
    juce::Array<juce::var> texts;

    for (auto& k : keys)
        texts.add ("p" + k);

    return juce::var (texts);
}

// With limit 32 and keep 30, a name of 31 characters stays whole and one of 32 becomes 30 plus two
// dots.
juce::String TQPresetTree::shortened (const juce::String& name, int limit, int keep)
{
    return name.length() >= limit ? name.substring (0, keep) + ".." : name;
}

juce::Image TQPresetTree::makeDragImage (const juce::StringArray& names, int listWidth, float c)
{
    const auto left = (int) (1.2f * c);
    // c is the height of one name. With a list width of 400 and c 40, left is 48 and w is 272;
    // three names give a height of 120.
    const auto w = juce::jmax (0, juce::jmax (0, listWidth - left) - (int) (2.0f * c));
    const auto h = (int) ((float) names.size() * c);
    // At least one pixel each way, so a narrow list or no names still gives a valid image.
    juce::Image image (juce::Image::ARGB, juce::jmax (1, w), juce::jmax (1, h), true);
    juce::Graphics g (image);
    g.fillAll (TQPalette::buttonFill.withAlpha ((juce::uint8) 0x33));
    g.setFont (TQResources::getWavehausBoldFont (0.27f * c, 0.1f));
    g.setColour (TQPalette::text.withAlpha ((juce::uint8) 0x80));

    for (int i = 0; i < names.size(); ++i)
        g.drawText (shortened (names[i], 32, 30),
                    juce::Rectangle<float> ((float) left, (float) i * c, juce::jmax (0.0f, (float) w - (float) left), c),
                    juce::Justification::centredLeft, false);

    return image;
}
