#include "TQScreens.h"

#include "TQManager.h"

namespace tqscreens
{
bool shootPickers (TQEditor& editor, TQProcessor& processor, const juce::File& folder)
{
    auto& manager = processor.getManager();
    auto& presets = manager.getPresetManager();
    bool ok = true;

    // The style picker with two styles chosen, then filtered by a search.
    editor.toggleOverlay (TQOverlay::stylePicker);
    settle();
    const auto tags = presets.getGenreTags();
    int chosen = 0;

    for (auto& [tag, on] : tags)
        if (tag != 0 && chosen < 2 && (tag % 7) == 2 && ! on)
        {
            presets.toggleGenreRandomTag (tag, true);
            ++chosen;
        }

    ok = write (editor, folder, "picker-styles") && ok;

    // A library of many genres scrolls; half-way down both ends fade. The extra entries
    // leave the index again afterwards.
    auto& picker = editor.getStylePicker();
    const juce::String extraKey ("Uscreenshot genre ");
    for (std::uint8_t t = 1; t < 68; t += 2)
        presets.indexPreset (extraKey + juce::String (t), 1, { t, 0, 0 });
    picker.refreshStyles();
    picker.getViewport().setViewPosition (0, picker.getContent().getHeight() / 3);
    ok = write (editor, folder, "picker-styles-scrolled") && ok;
    for (std::uint8_t t = 1; t < 68; t += 2)
        presets.unindexPreset (extraKey + juce::String (t), 1, { t, 0, 0 });
    picker.refreshStyles();

    picker.getSearchBox().setText ("bass", true);
    settle();
    ok = write (editor, folder, "picker-styles-search") && ok;

    presets.resetGenreRandomTags();
    editor.toggleOverlay (TQOverlay::stylePicker);
    settle();

    // The scale popup for track 3, the icon popup for track 2.
    manager.setSelectedTrack (3);
    manager.setSequencerMode (TQSequencerMode::pitch);
    settle();
    auto& scaleButton = *editor.getSequencerPanel().strip->pitchScaleComponent->scaleButton;
    scaleButton.triggerClick();
    ok = write (editor, folder, "picker-scales") && ok;
    scaleButton.triggerClick();
    settle();
    manager.setSequencerMode (TQSequencerMode::steps);

    editor.getSequencerPanel().openIconPicker (1);
    ok = write (editor, folder, "picker-track-icons") && ok;
    editor.getTrackIconPopup().getCloseButton().triggerClick();
    settle();
    manager.setSelectedTrack (0);

    // The tag selector in both modes.
    auto& selector = editor.getTagSelector();
    selector.showForTags ({ 5, 22, 0 }, [] (TQTagSelectorPanel::Tags) {}, "Night Drive");
    ok = write (editor, folder, "picker-tags-multi") && ok;

    selector.showForSlot ({ 3, 7, 0 }, 1, [] (std::uint8_t) {});
    ok = write (editor, folder, "picker-tags-single") && ok;
    selector.setVisible (false);
    settle();

    return ok;
}
} // namespace tqscreens
