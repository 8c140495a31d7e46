#pragma once

#include "TQButton.h"
#include "TQCachedDropShadow.h"
#include "TQGenres.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>

/** The popup in which the user picks genre tags: up to three for the library's genre filter
    (multi-select), or one for one tag slot of a preset (single-select). It covers its owner's
    area; any click that does not land on an enabled tag closes it.

    Openers:
      - showForTags(): multi-select; the result function receives the three slots after
        every change, and the panel stays open.
      - showForSlot(): single-select for slot 0 to 2 of a preset's three tags; the pick
        function receives one tag (0 for "-") on release, and the panel closes.
    An opener that may go away while the panel shows passes itself as the caller: its
    function is then never run once it has been deleted. Message thread only. */
class TQTagSelectorPanel : public juce::Button
{
public:
    using Tags = std::array<std::uint8_t, 3>;
    static constexpr int numTags = (int) TQGenres::genreNames.size();

    TQTagSelectorPanel();
    ~TQTagSelectorPanel() override;

    /** Multi-select opening with the current tags; "-" is hidden. */
    void showForTags (const Tags& tags, std::function<void (Tags)> onChanged, const juce::String& presetName,
                      juce::Component* caller = nullptr);

    /** Single-select opening for one slot (0 to 2) of a preset's tags; "-" is shown, the
        other slots' tags are disabled. */
    void showForSlot (const Tags& tags, int slot, std::function<void (std::uint8_t)> onPicked,
                      juce::Component* caller = nullptr);

    /** Marks the given tags (as the current mode asks), lays the panel out and shows it. */
    void setSelection (const Tags& tags);

    /** The press on tag button i. */
    void toggleTag (int i);

    void paintButton (juce::Graphics& g, bool highlighted, bool down) override;
    void resized() override;
    void clicked() override;

    Tags selectedTags {};
    Tags previousTags {};
    bool singleSelect = false;
    std::function<void (std::uint8_t)> onTagPicked;
    std::function<void (Tags)> onTagsChanged;
    juce::String presetName;
    juce::Rectangle<int> boxBounds, innerBounds;
    int rowHeight = 0;
    std::array<std::unique_ptr<TQTextButton>, (size_t) numTags> tagButtons;
    std::uint8_t slotIndex = 0;
    TQCachedDropShadow shadow { juce::Colour (0x40000000), 18, { 0, 0 } };

    /** The title that the box shows in the current mode. */
    juce::String getTitle() const;

private:
    void pickReleased (int i);
    void watchCaller (juce::Component* openedBy);
    bool callerGone() const noexcept   { return hasCaller && caller == nullptr; }

    /** A tag read from outside: one without a table entry counts as none. */
    static std::uint8_t bounded (std::uint8_t tag) noexcept   { return tag < numTags ? tag : 0; }

    TQTextButton& button (std::uint8_t tag)   { return *tagButtons[(size_t) bounded (tag)]; }

    juce::Component::SafePointer<juce::Component> caller;
    bool hasCaller = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TQTagSelectorPanel)
};
