/*
 * Runs the standalone holder on a state file in a temporary folder and checks what it sets up
 * around the processor: output buses, editor, MIDI inputs and the settings page. State travels
 * through the file alone: one holder saves and is destroyed, then a second one on the same path
 * must show it. Each holder lives in its own block, so that it is gone before the folder is
 * deleted.
 */
#include "TQManager.h"
#include "TQMessageLoop.h"
#include "TQProcessor.h"
#include "TQEditor.h"
#include "TQStandaloneHolder.h"
#include "TQStandaloneState.h"
#include "TQTrack.h"

#include <gtest/gtest.h>

TEST (StandaloneHolder, OnlyTheMainOutputPlaysAndTheStateComesBackOnTheNextStart)
{
    // Only a free path is picked here; the folder itself comes into being when the state is saved.
    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                            .getNonexistentChildFile ("tq-standalone-holder", "", false);
    const auto file = folder.getChildFile ("state.tqx");

    {
        TQStandaloneHolder holder (file);
        auto& p = holder.getProcessor();

        // The main output plus eight track buses; a wrong count stops the test before getBus() is
        // dereferenced for a bus that does not exist.
        ASSERT_EQ (p.getBusCount (false), 9);
        EXPECT_TRUE (p.getBus (false, 0)->isEnabled());
        for (int i = 1; i < 9; ++i)
            EXPECT_FALSE (p.getBus (false, i)->isEnabled()) << "track bus " << i;

        EXPECT_NE (holder.getEditor(), nullptr);
        EXPECT_EQ (p.getActiveEditor(), (juce::AudioProcessorEditor*) holder.getEditor());

        for (const auto& device : juce::MidiInput::getAvailableDevices())
            EXPECT_FALSE (holder.getDeviceManager().isMidiInputDeviceEnabled (device.identifier));

        auto& m = holder.getModel();
        m.setLockMidiOutputNotes (true);
        m.getTrack (2)->getDice().setFixedValueActive (TQSequencerMode::pitch, true, false, true);
        m.getTrack (2)->getDice().setFixedValueStepper (TQSequencerMode::pitch, 36, false, true, false);
        holder.saveState();
        tqtest::runMessageLoopFor (5);
    }

    ASSERT_TRUE (file.existsAsFile());

    {
        TQStandaloneHolder holder (file);
        auto& m = holder.getModel();
        EXPECT_TRUE (m.getLockMidiOutputNotes());
        EXPECT_EQ ((int) m.getTrack (2)->getStep (0).pitch, 36);
        // Track 1 had no fixed pitch switched on, so its step stays at 60 while track 2 takes the
        // 36.
        EXPECT_EQ ((int) m.getTrack (1)->getStep (0).pitch, 60);
        tqtest::runMessageLoopFor (5);
    }

    folder.deleteRecursively();
}

TEST (StandaloneHolder, TheSettingsPageReachesTheAudioHost)
{
    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                            .getNonexistentChildFile ("tq-standalone-holder", "", false);
    {
        TQStandaloneHolder holder (folder.getChildFile ("state.tqx"));
        ASSERT_NE (holder.getEditor(), nullptr);
        auto& page = holder.getEditor()->getSettingsPage();
        EXPECT_EQ (page.holder, static_cast<TQStandaloneHost*> (&holder));
        EXPECT_EQ (page.deviceManager, &holder.getDeviceManager());

        // Opening the page lists the device types this build offers (ALSA at least).
        holder.getEditor()->toggleOverlay (TQOverlay::settings);
        EXPECT_TRUE (page.deviceTypeNames.contains ("ALSA"));
        // getDeviceNames() without an argument gives output names, so the combo must hold the
        // outputs of all device types together.
        EXPECT_EQ (page.audioDeviceCombo->getNumItems(),
                   [&] { int n = 0; for (auto* t : holder.getDeviceManager().getAvailableDeviceTypes()) n += t->getDeviceNames().size(); return n; }());
        tqtest::runMessageLoopFor (5);
    }
    folder.deleteRecursively();
}
