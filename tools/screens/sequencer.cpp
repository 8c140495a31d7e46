/*
 * Drives the manager and the panel's own buttons into one state after another and hands the panel
 * to write after each. The lane and the selected track are read first and put back at the end, so
 * the next group of pictures starts from the same ones. A failed picture turns the result false
 * but does not stop the rest.
 */
#include "TQScreens.h"

namespace tqscreens
{
// The sequencer in each lane, the flam view, a single selected track and copy mode.
bool shootSequencer (TQEditor& editor, TQProcessor& processor, const juce::File& folder)
{
    auto& manager = processor.getManager();
    auto& panel = editor.getSequencerPanel();
    const auto lane = manager.getSequencerMode();
    const auto selected = manager.getSelectedTrack();
    bool ok = true;

    const std::pair<TQSequencerMode, const char*> lanes[] = {
        { TQSequencerMode::steps, "sequencer-steps" }, { TQSequencerMode::density, "sequencer-density" },
        { TQSequencerMode::pitch, "sequencer-pitch" }, { TQSequencerMode::volume, "sequencer-volume" },
        { TQSequencerMode::pan, "sequencer-pan" } };

    for (auto& [mode, name] : lanes)
    {
        manager.setSequencerMode (mode);
        ok = write (panel, folder, name) && ok;
    }

    manager.setSequencerMode (TQSequencerMode::steps);
    manager.setFlamViewActive (true);
    ok = write (panel, folder, "sequencer-flam") && ok;
    manager.setFlamViewActive (false);

    manager.setSelectedTrack (3);
    ok = write (panel, folder, "sequencer-track-3") && ok;

    panel.strip->copyButton->triggerClick();
    // triggerClick only posts the click, so messages must run before copy mode is on and a column
    // can be picked.
    settle (50);
    panel.copyColumns->copyColumn (1);
    ok = write (panel, folder, "sequencer-copy-mode") && ok;
    panel.copyColumns->copyColumn (1);
    panel.strip->copyButton->triggerClick();

    manager.setSelectedTrack (selected);
    manager.setSequencerMode (lane);
    settle();
    return ok;
}
} // namespace tqscreens
