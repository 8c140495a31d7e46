/*
 * Photographs the preset list, the sample list and the sample lanes on a stage of their own
 * instead of in the editor. The stage builds fresh lists over the processor's manager, so choosing
 * a folder or track there changes shared state, which is remembered first and restored once the
 * stage is gone. Preset and sample list take turns in the same place, while the lanes stay beside
 * them.
 */
#include "TQScreens.h"

#include "TQPresetList.h"
#include "TQPresetRow.h"
#include "TQSampleLane.h"
#include "TQSampleLanes.h"
#include "TQSampleList.h"

namespace tqscreens
{
// Repeated in library.cpp, which calls it, and not part of TQScreens.h. Change both together, or
// that call no longer links.
bool shootLibraryLists (TQEditor& editor, TQProcessor& processor, const juce::File& folder);

namespace
{
/** The library's content box at the editor's 1024 by 768, holding the lists and the lanes
    where the library panel puts them. It holds the lanes' dialogs as the panel does; no
    dialog opens here. */
struct ListsStage : juce::Component, juce::DragAndDropContainer, TQSampleLane::Dialogs
{
    explicit ListsStage (TQManager& manager)
        : presets (manager, nullptr), samples (manager), lanes (manager, *this, *this)
    {
        setOpaque (true);
        addAndMakeVisible (presets);
        addChildComponent (samples);
        // Comes last because it calls resized() at once, which needs the lists and lanes to exist.
        setBounds (0, 0, 1022, 732);
    }

    void paint (juce::Graphics& g) override
    {
        g.fillAll (juce::Colour (0xff4e506c));
        g.setColour (juce::Colour (0xff343548));
        // The corner radius is 0.3 percent of the height 732, about 2.2 pixels.
        g.fillRoundedRectangle (juce::Rectangle<int> (3, 21, 1016, 705).toFloat(), 0.3f * 732.0f / 100.0f);
    }

    void resized() override
    {
        presets.referenceHeight = 613;
        presets.setBounds (321, 113, 380, 613);
        samples.setBounds (321, 113, 380, 613);

        // Lanes are 63 high at a pitch of 65, which leaves a gap of 2: lane 0 starts at 113, lane
        // 7 at 568 and ends at 631.
        for (int k = 0; k < 8; ++k)
            lanes.getSampleLane (k)->setBounds (703, 113 + 65 * k, 316, 63);
    }

    void launchChooser (std::unique_ptr<juce::FileChooser> chooser, int,
                        std::function<void (const juce::Array<juce::URL>&)>) override   { shownChooser = std::move (chooser); }
    juce::File& getLastSampleFolder() override   { return lastFolder; }

    // Members are destroyed in reverse order, so these two outlive the lanes, which can reach them
    // through the dialogs interface.
    std::unique_ptr<juce::FileChooser> shownChooser;
    juce::File lastFolder;
    TQPresetList presets;
    TQSampleList samples;
    TQSampleLanes lanes;
};
} // namespace

bool shootLibraryLists (TQEditor&, TQProcessor& processor, const juce::File& folder)
{
    auto& manager = processor.getManager();
    auto& presetManager = manager.getPresetManager();
    const auto folderBefore = presetManager.getBrowserFolder();
    const auto packBefore = presetManager.getBrowserPackIndex();
    const auto selectedBefore = manager.getSelectedTrack();

    auto stage = std::make_unique<ListsStage> (manager);
    stage->setVisible (true);

    presetManager.setBrowserFolder (TQPresetManager::FolderId::All, -1);
    stage->presets.refresh (false);
    // The rows are built by the refresh, so the folder is set before it and rows are looked up
    // only after it.
    stage->presets.showCurrentPreset (presetManager.getCurrentPresetKey());

    // One row selected and open, another also selected.
    if (stage->presets.getNumRows() > 3)
    {
        // Row 3 is the highest one used below, hence the test for more than three rows.
        auto* open = stage->presets.getRow (2);
        open->setSelected (true, true);
        open->setOpen (true);
        stage->presets.getRow (3)->setSelected (true, false);
    }

    manager.setSelectedTrack (3);
    settle (800);
    auto ok = write (*stage, folder, "library-lists-presets");

    stage->presets.setVisible (false);
    stage->samples.setVisible (true);
    manager.getSampleManager().setBrowserFolder (TQSampleManager::FolderId::All, {});
    stage->samples.refresh (false);

    if (stage->samples.getNumRows() > 1)
        stage->samples.getRow (1)->setSelected (true, true);

    // A sample dragged over the fifth lane lights it in its track's colour.
    stage->lanes.getSampleLane (4)->setDragOver (true);
    ok = write (*stage, folder, "library-lists-samples") && ok;
    stage->lanes.getSampleLane (4)->setDragOver (false);

    auto& lane = *stage->lanes.getSampleLane (1);
    ok = write (lane, folder, "library-lists-lane") && ok;

    // The stage is destroyed first, so putting back the track and the folder can no longer reach
    // its lists.
    stage.reset();
    manager.setSelectedTrack (selectedBefore);
    presetManager.setBrowserFolder (folderBefore, packBefore);
    settle();
    return ok;
}
} // namespace tqscreens
