#include "TQFittedFont.h"

juce::Font TQFittedFont::fit (juce::Font font, const juce::String& text, float width, float height)
{
    width = juce::jmax (0.0f, width);
    height = juce::jmax (0.0f, height);

    if (font.getHeight() > height)
        font.setHeight (height);

    // Text width grows with the height, a little unevenly (hinting, kerning): shrink by the
    // ratio, then in small steps until it fits.
    for (int attempt = 0; attempt < 8 && font.getHeight() > 0.0f && ! fits (font, text, width, height); ++attempt)
    {
        const auto textWidth = font.getStringWidthFloat (text);
        const auto ratio = textWidth > 0.0f ? juce::jlimit (0.0f, 0.98f, width / textWidth) : 0.98f;
        font.setHeight (font.getHeight() * ratio);
    }

    return font;
}

bool TQFittedFont::fits (const juce::Font& font, const juce::String& text, float width, float height)
{
    return font.getStringWidthFloat (text) <= width + 0.5f && font.getHeight() <= height + 0.5f;
}
