#pragma once

#include "TQButton.h"
#include "TQPalette.h"
#include "TQPresetManager.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

/** The preset filter's genre tags, one removable tag per filled slot, the first at the right. */
class TQGenreFilterTags : public juce::Component,
                          public TQPresetManager::Listener
{
public:
    /** One tag: its genre name in a rounded box and a remove button. */
    class TagComponent : public juce::Component
    {
    public:
        explicit TagComponent (std::uint8_t tag);

        void paint (juce::Graphics& g) override;
        void resized() override;

        const std::uint8_t tag;
        TQDrawableButton removeButton { TQPalette::transparent };
    };

    explicit TQGenreFilterTags (TQPresetManager& presetManager);
    ~TQGenreFilterTags() override;

    void resized() override;
    void presetFilterChanged() override;

    /** Empties every slot that holds the tag, announcing each change. */
    void removeTag (std::uint8_t tag);

    const std::vector<std::unique_ptr<TagComponent>>& getTagComponents() const noexcept   { return tagComponents; }

private:
    void addTagComponent (std::uint8_t tag);

    TQPresetManager& presetManager;
    std::vector<std::unique_ptr<TagComponent>> tagComponents;

    JUCE_DECLARE_NON_COPYABLE (TQGenreFilterTags)
};
