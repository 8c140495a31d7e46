#pragma once

#include <juce_graphics/juce_graphics.h>

/** Captions in a fixed box: the font the layout asks for, made smaller where the text would
    not fit (a larger font size setting, a long name, a narrow page), so that a caption is
    never cut off or squeezed. */
class TQFittedFont
{
public:
    /** The font, its height reduced just enough that the text fits the width and the height
        itself fits the given height; unchanged when it fits already. */
    static juce::Font fit (juce::Font font, const juce::String& text, float width, float height);

    /** Whether the text in that font fits the width and the height (half a pixel spare). */
    static bool fits (const juce::Font& font, const juce::String& text, float width, float height);
};
