#include "TQScreens.h"

namespace tqscreens
{
bool shootPerformanceAndExport (TQEditor& editor, TQProcessor& processor, const juce::File& folder)
{
    auto& manager = processor.getManager();
    auto& actions = manager.getActionManager();
    auto& performance = manager.getPerformanceManager();
    auto& panel = editor.getKeyboardPanel();

    bool ok = write (panel, folder, "performance-panel");

    // Stored, generated and locked snapshots, a held cue and a soloed sequencer, hold and
    // quantise on, the lock action chosen.
    actions.saveSnapshot (0);
    actions.saveSnapshot (2);
    actions.generateSnapshot (4);
    actions.generateSnapshot (13);
    actions.saveSnapshot (12);
    actions.setSnapshotLocked (2, true);
    actions.setSnapshotLocked (12, true);
    processor.setPerformanceCue (2, true);
    processor.setPerformanceSolo (5, true);
    performance.setHoldCue (true);
    performance.setQuantMode (true);
    performance.setSnapshotAction (TQSnapshotAction::lock);
    panel.getKeyboard().snapshotCleared();   // takes the new lock flags
    ok = write (panel, folder, "performance-panel-states") && ok;

    processor.setPerformanceCue (2, false);
    processor.setPerformanceSolo (5, false);
    performance.setHoldCue (false);
    performance.setQuantMode (false);
    performance.setSnapshotAction (TQSnapshotAction::none);
    for (std::uint8_t s = 0; s < 24; ++s)
        performance.clearSnapshot (s);
    settle();

    return ok;
}
} // namespace tqscreens
