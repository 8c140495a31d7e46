/*
 * Photographs the performance panel, the export panel and the MIDI mapping overlay, one after the
 * other. Each part sets up its state through the processor's managers, takes its pictures and then
 * undoes that state, so the next part does not inherit it. The export part differs in that it
 * starts a real render and has to catch it in progress.
 */
#include "TQScreens.h"

#include "TQTrack.h"

namespace tqscreens
{
namespace
{
/** A part of a component at twice its size, for a closer look at small drawings. */
bool writeZoomed (juce::Component& c, juce::Rectangle<int> area, const juce::File& folder, const juce::String& name)
{
    settle();
    const auto image = c.createComponentSnapshot (area, true, 2.0f);
    const auto file = folder.getChildFile (name + ".png");
    // A FileOutputStream appends to an existing file, so without this a second run would leave the
    // old picture in front.
    file.deleteFile();
    juce::FileOutputStream out (file);
    juce::PNGImageFormat png;
    return out.openedOk() && png.writeImageToStream (image, out);
}

bool shootPerformance (TQEditor& editor, TQProcessor& processor, const juce::File& folder)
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
    panel.getKeyboard().snapshotCleared();   // takes the lock flags set above without a notification
    ok = write (panel, folder, "performance-panel-states") && ok;
    ok = writeZoomed (panel, panel.getLocalBounds().withWidth (panel.getWidth() / 2), folder, "performance-panel-states-left-2x") && ok;
    // The right half starts where the left one ends and takes the rest: a width of 801 gives 400
    // and 401, with no column lost.
    ok = writeZoomed (panel, panel.getLocalBounds().withTrimmedLeft (panel.getWidth() / 2), folder, "performance-panel-states-right-2x") && ok;

    processor.setPerformanceCue (2, false);
    processor.setPerformanceSolo (5, false);
    performance.setHoldCue (false);
    performance.setQuantMode (false);
    performance.setSnapshotAction (TQSnapshotAction::none);

    // Goes over indices 0 to 23, not only the five filled above (0, 2, 4, 12 and 13).
    for (std::uint8_t s = 0; s < 24; ++s)
        performance.clearSnapshot (s);

    settle();
    return ok;
}

bool shootExport (TQEditor& editor, TQProcessor& processor, const juce::File& folder)
{
    auto& manager = processor.getManager();
    auto& panel = editor.getExportPanel();

    editor.toggleOverlay (TQOverlay::exportPanel);
    bool ok = write (panel, folder, "export-panel");

    // A render of track 3 half-way, drawn as the held button draws it: the track is given a
    // long pattern for it, and the picture is taken the moment half of it is done.
    auto& track = *manager.getTrack (2);
    auto& playhead = manager.getPlayhead();
    const auto quantization = track.getSettings().getQuantization();
    const auto tempo = playhead.getTempo();
    track.setQuantization (0, false, false);
    // At 20 beats a minute a beat lasts 3 seconds, six times as long as at 120. That gives the
    // render more to do and the loop below time to see it half done.
    playhead.setTempo (20.0);

    auto& button = panel.getTrackAudioButton (2);
    const auto centre = button.getLocalBounds().getCentre().toFloat();
    // Builds the press and the release alike, at the button's centre; only the modifiers differ,
    // with the left button down or nothing held.
    auto event = [&] (juce::ModifierKeys mods)
    {
        return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), centre, mods, 1.0f, 0, 0, 0, 0,
                                 &button, &button, juce::Time::getCurrentTime(), centre, juce::Time::getCurrentTime(), 1, false);
    };

    button.mouseDown (event (juce::ModifierKeys::leftButtonModifier));
    auto& offline = manager.getOfflineProcessor();

    // Ends at half the length, when the render stops, or after 20000 waits of at least 1 ms, so a
    // stuck render cannot hang the tool. Sleeping does not run the message loop, so timers and
    // async calls stand still meanwhile.
    for (int i = 0; i < 20000 && offline.isRendering()
                    && TQAudioExportButton::progressOf (offline.getRenderPosition(), offline.getRenderLength()) < 0.5f; ++i)
        juce::Thread::sleep (1);

    // Taken directly, without settle(), as running the message loop here would let the render move
    // on past the half.
    const auto image = panel.createComponentSnapshot (panel.getLocalBounds(), true, 1.0f);
    const auto file = folder.getChildFile ("export-panel-rendering.png");
    file.deleteFile();
    juce::FileOutputStream out (file);
    juce::PNGImageFormat png;
    ok = out.openedOk() && png.writeImageToStream (image, out) && ok;

    button.mouseUp (event ({}));
    // The render is ended before the track's quantisation and the tempo go back, so that it does
    // not run on under changed settings.
    offline.cancelRender();
    track.setQuantization (quantization, false, false);
    playhead.setTempo (tempo);

    editor.toggleOverlay (TQOverlay::exportPanel);
    settle();
    return ok;
}

bool shootMidiMapping (TQEditor& editor, TQProcessor& processor, const juce::File& folder)
{
    auto& learn = processor.getManager().getMidiLearnManager();
    // A controller and a key learned, and a box waiting for the next one.
    learn.setMappingKind (109, false);
    // setMappingComponent takes no slot and works on the selected one, so each selection has to
    // come right before its component.
    learn.setSelectedSlot (108);
    learn.setMappingComponent (21);
    learn.setSelectedSlot (109);
    learn.setMappingComponent (60);

    editor.toggleOverlay (TQOverlay::midiMapping);
    settle();
    // triggerClick only posts the click; the box reacts once the message loop runs again.
    editor.getMidiMappingPanel().getBox (113).triggerClick();
    bool ok = write (editor, folder, "midi-mapping-learned");
    editor.toggleOverlay (TQOverlay::midiMapping);

    learn.removeMapping (108);
    learn.removeMapping (109);
    learn.setMappingKind (109, true);
    // Saved after the clean-up, so the stored state holds neither of the two mappings made for the
    // picture.
    learn.writeStateToFile();
    settle();
    return ok;
}
} // namespace

bool shootPerformanceAndExport (TQEditor& editor, TQProcessor& processor, const juce::File& folder)
{
    bool ok = shootPerformance (editor, processor, folder);
    // Each call stands before && ok, so a failure in one part does not skip the parts after it.
    ok = shootExport (editor, processor, folder) && ok;
    ok = shootMidiMapping (editor, processor, folder) && ok;
    return ok;
}
} // namespace tqscreens
