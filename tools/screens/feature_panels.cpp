/*
 * Puts one track's sample and then the mixer into a state that shows off their controls, and
 * writes each both within the whole editor and alone. Both halves work on the processor's live
 * tracks and open their panel through the editor state, then undo values and close the panel
 * before going on. The selected track is put back at the end.
 */
#include "TQScreens.h"

namespace tqscreens
{
bool shootFeaturePanels (TQEditor& editor, TQProcessor& processor, const juce::File& folder)
{
    auto& manager = processor.getManager();
    auto& state = processor.getEditorState();
    const auto selectedBefore = manager.getSelectedTrack();
    bool ok = true;

    // The sample editor over the first track that holds a sample: a window, fades and a
    // little zoom, so that every part of the view shows.
    int shown = -1;

    // The test on shown ends the search at the first loaded sample. With none loaded it stays -1,
    // and the sample editor's three pictures are left out without counting as a failure.
    for (int i = 0; i < TQSession::numTracks && shown < 0; ++i)
        if (manager.getTrack (i)->getSample().isLoaded())
            shown = i;

    if (shown >= 0)
    {
        auto* track = manager.getTrack (shown);
        // getTrack counts from 0 but the selection from 1, as 0 selects all tracks: index 0 is
        // selected as 1.
        manager.setSelectedTrack ((std::uint8_t) (shown + 1));
        track->getSample().setStartPosition (0.08, juce::sendNotification);
        track->getSample().setEndPosition (0.85, juce::sendNotification);
        track->getSample().setFade (TQSample::Fade::in, 0.15);
        track->getSample().setFade (TQSample::Fade::out, 0.3);
        track->setFilterActive (true, true, true);
        track->setFilterFrequency (2400.0f, true, true);
        track->setFilterResonance (4.0f, true, true);
        state.setCurrentEditorPanel (TQEditorPanel::sampleEditor);
        ok = write (editor, folder, "panel-sample-editor") && ok;
        ok = write (editor.getSampleEditor(), folder, "panel-sample-editor-alone") && ok;

        track->getSample().setReverse (true);
        track->getSample().setLockParams (true);
        ok = write (editor.getSampleEditor(), folder, "panel-sample-editor-reversed-locked") && ok;
        // The lock comes off before reverse is undone and the sample is reset, so neither is
        // attempted on locked parameters.
        track->getSample().setLockParams (false);
        track->getSample().setReverse (false);
        editor.getSampleEditor().resetSample();
        state.setCurrentEditorPanel (TQEditorPanel::none);
    }

    // The mixer with some of its values away from the defaults.
    auto* second = manager.getTrack (1);
    second->setVolume (0.42f);
    second->setPan (-12);
    second->setSolo (true);
    manager.getTrack (3)->setMute (true);
    manager.getTrack (5)->setPan (7);
    state.setCurrentEditorPanel (TQEditorPanel::volumeMixer);
    ok = write (editor, folder, "panel-mixer") && ok;
    ok = write (editor.getMixer(), folder, "panel-mixer-alone") && ok;
    editor.getMixer().resetMixer();
    // Solo and mute go to false, not to a remembered value, so this counts on neither being on at
    // the start.
    second->setSolo (false);
    manager.getTrack (3)->setMute (false);
    state.setCurrentEditorPanel (TQEditorPanel::none);

    manager.setSelectedTrack (selectedBefore);
    settle();
    return ok;
}
} // namespace tqscreens
