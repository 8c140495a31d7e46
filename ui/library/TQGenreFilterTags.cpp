/*
 * Mirrors the preset filter's tag slots as a row of removable boxes. A click on a remove button
 * posts removeTag, which changes the filter in the preset manager; the manager's
 * presetFilterChanged then rebuilds the boxes from the slots. The boxes hold no state of their own
 * beyond their tag, so the filter stays the single source.
 */
#include "TQGenreFilterTags.h"

#include "TQGenres.h"
#include "TQResources.h"

namespace
{
juce::String genreName (std::uint8_t tag)
{
    // A tag beyond the name table gives an empty text instead of reading past its end.
    return tag < TQGenres::genreNames.size() ? juce::String (TQGenres::genreNames[tag]) : juce::String();
}
} // namespace

TQGenreFilterTags::TagComponent::TagComponent (std::uint8_t t) : tag (t)
{
    // The box itself lets clicks through, but its remove button still gets them.
    setInterceptsMouseClicks (false, true);
    removeButton.drawShape = false;
    removeButton.setIcons ("close_red");
    removeButton.imageMarginPercent = 35.0f;
    addAndMakeVisible (removeButton);
}

void TQGenreFilterTags::TagComponent::paint (juce::Graphics& g)
{
    const auto W = getWidth(), H = getHeight();
    g.setColour (juce::Colour (0xff5d4053));
    g.fillRoundedRectangle (getLocalBounds().toFloat(), (float) H * 0.46f);
    g.setFont (TQResources::getWavehausBoldFont ((float) H * 0.4f, 0.1f));
    g.setColour (juce::Colour (0xffff6e81));
    const auto x = (int) ((float) W * 0.1f);
    g.drawText (genreName (tag), x, 0, juce::jmax (0, W - (int) ((float) W * 0.17f) - x), H, juce::Justification::centred, true);
}

void TQGenreFilterTags::TagComponent::resized()
{
    const auto s = juce::jmin (getWidth(), getHeight());
    removeButton.setBounds (getWidth() - s, 0, s, getHeight());
}

//==============================================================================
TQGenreFilterTags::TQGenreFilterTags (TQPresetManager& p) : presetManager (p)
{
    // A slot of 0 is empty and gets no box, so the filled ones close up.
    for (auto tag : presetManager.getPresetFilterTags())
        if (tag != 0)
            addTagComponent (tag);

    presetManager.addListener (this);
}

TQGenreFilterTags::~TQGenreFilterTags()
{
    presetManager.removeListener (this);
}

void TQGenreFilterTags::addTagComponent (std::uint8_t tag)
{
    auto component = std::make_unique<TagComponent> (tag);
    addAndMakeVisible (*component);

    // The removal rebuilds the tags, this one's button with them: it runs after the click.
    component->removeButton.onClick = [safe = juce::Component::SafePointer<TQGenreFilterTags> (this), tag]
    {
        juce::MessageManager::callAsync ([safe, tag]
        {
            if (safe != nullptr)
                safe->removeTag (tag);
        });
    };

    tagComponents.push_back (std::move (component));
}

void TQGenreFilterTags::resized()
{
    const auto W = getWidth(), H = getHeight();
    auto x = W;

    for (auto& c : tagComponents)
    {
        // At a width of 320 a slot takes 97 pixels and the box 88 of them, so three tags start at
        // 223, 126 and 29.
        const auto slot = juce::jmin (x, (int) ((float) W * 0.3033f));
        x -= slot;
        c->setBounds (x, 0, juce::jmax (0, slot - (int) ((float) W * 0.03f)), H);
    }
}

void TQGenreFilterTags::presetFilterChanged()
{
    // Deleting the boxes also takes them out of this component, and their buttons with them.
    tagComponents.clear();

    for (auto tag : presetManager.getPresetFilterTags())
        if (tag != 0)
            addTagComponent (tag);

    resized();
    repaint();
}

void TQGenreFilterTags::removeTag (std::uint8_t tag)
{
    auto tags = presetManager.getPresetFilterTags();

    // Works on a copy, so the rebuild each announcement sets off cannot disturb the loop. With
    // slots 5, 0, 5, removing 5 sets 0, 0, 5 and then 0, 0, 0.
    for (auto& slot : tags)
    {
        if (slot != tag)
            continue;

        slot = 0;

        if (tags != presetManager.getPresetFilterTags())
            presetManager.setPresetFilterTags (tags);
    }
}
