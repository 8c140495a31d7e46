/*
 * Photographs the control panel by changing the manager's settings and writing one picture for
 * each state. The dice mode, generation selection, selected track and lane are read first, changed
 * for the views and written back at the end, with a last settle so that the restored state is
 * drawn too. A failed picture makes the result false but stops nothing.
 */
#include "TQScreens.h"

namespace tqscreens
{
// The control panel in each dice mode and generation selection, with one track selected and
// with all, the lane tabs after a lane change, and the mixer open.
bool shootControlPanel (TQEditor& editor, TQProcessor& processor, const juce::File& folder)
{
    auto& manager = processor.getManager();
    auto& panel = editor.getControlPanel();

    const auto mode = manager.getDiceMode();
    const auto selection = manager.getGenerationSelection();
    const auto track = manager.getSelectedTrack();
    const auto lane = manager.getSequencerMode();
    bool ok = true;

    // Track 0 stands for all tracks and 1 upwards for a single one, so 3 here is the track that
    // getTrack (2) returns.
    struct View { TQDiceMode mode; TQGenerationSelection selection; std::uint8_t track; const char* name; };
    const View views[] = {
        { TQDiceMode::random, TQGenerationSelection::all,     0, "control-random-all" },
        { TQDiceMode::random, TQGenerationSelection::sounds,  3, "control-random-sounds-track3" },
        { TQDiceMode::remix,  TQGenerationSelection::pattern, 0, "control-remix-pattern" },
        { TQDiceMode::smart,  TQGenerationSelection::pattern, 5, "control-smart-pattern-track5" },
        { TQDiceMode::smart,  TQGenerationSelection::all,     0, "control-smart-all" },
    };

    for (auto& v : views)
    {
        manager.setSelectedTrack (v.track);
        manager.setDiceMode (v.mode);
        manager.setGenerationSelection (v.selection);
        // write stands to the left of &&, so this view is still written after an earlier one has
        // failed.
        ok = write (panel, folder, v.name) && ok;
    }

    manager.setSequencerMode (TQSequencerMode::pitch);
    settle();
    ok = write (panel, folder, "control-lane-pitch") && ok;

    processor.getEditorState().setCurrentEditorPanel (TQEditorPanel::volumeMixer);
    ok = write (panel, folder, "control-mixer-open") && ok;
    processor.getEditorState().setCurrentEditorPanel (TQEditorPanel::none);

    manager.setSequencerMode (lane);
    manager.setSelectedTrack (track);
    manager.setDiceMode (mode);
    manager.setGenerationSelection (selection);
    settle();
    return ok;
}
} // namespace tqscreens
