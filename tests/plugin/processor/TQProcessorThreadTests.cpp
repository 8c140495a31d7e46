// A host saves and restores the plug-in's state on a thread of its own while the user edits
// on the message thread. Run in the thread-sanitizer build, where every unguarded field that
// both sides touch is a reported race.
#include "TQTrackDefaults.h"
#include "TQMessageLoop.h"
#include "TQProcessor.h"
#include "TQTrack.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace tqtest;

TEST (ProcessorThreads, HostThreadSavesAndLoadsWhileTheMessageThreadEdits)
{
    TQProcessor p;
    p.getPlayhead().setSyncToHost (false);
    p.prepareToPlay (44100.0, 256);
    auto& manager = p.getManager();

    // Two states that differ in the edited fields, for the host to switch between.
    juce::MemoryBlock first, second;
    p.getStateInformation (first);
    manager.getTrack (0)->setIconName (TQTrackDefaults::defaultTrackIcons[5]);
    manager.rememberEditorSize (1100, manager.getEditorHeight());
    p.getPlayhead().setTempo (97.0);
    p.getStateInformation (second);
    ASSERT_GT (first.getSize(), 0u);
    ASSERT_GT (second.getSize(), 0u);

    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("tq-threads", "", false);
    ASSERT_TRUE (folder.createDirectory().wasOk());

    constexpr int rounds = 40;
    std::atomic<int> saved { 0 };
    std::atomic<bool> hostDone { false };

    std::thread host ([&]
    {
        for (int i = 0; i < rounds; ++i)
        {
            juce::MemoryBlock block;
            p.getStateInformation (block);

            if (block.getSize() > 0)
                saved.fetch_add (1);

            const auto& state = i % 2 == 0 ? first : second;
            p.setStateInformation (state.getData(), (int) state.getSize());
        }

        hostDone = true;
    });

    // Icons, editor sizes and tempo change while the host works, and the editor's readers
    // (the icon names, a MIDI export from the note lengths) run beside it.
    int edits = 0;

    while (! hostDone.load())
    {
        auto& track = *manager.getTrack (edits % TQProcessor::numTracks);
        track.setIconName (TQTrackDefaults::defaultTrackIcons[(size_t) (edits % 8)]);
        EXPECT_FALSE (manager.getTrack ((edits + 3) % TQProcessor::numTracks)->getSettings().getIconName().isEmpty());

        manager.rememberEditorSize (900 + edits % 200, 700 + edits % 100);
        p.getPlayhead().setTempo (90.0 + edits % 60);

        if (edits % 10 == 0)
            manager.exportMidiFile (folder.getChildFile ("export.mid"), 0);

        runMessageLoopFor (1);   // the load's notifications
        ++edits;
    }

    host.join();
    runMessageLoopFor (20);

    EXPECT_EQ (saved.load(), rounds);
    EXPECT_GT (edits, 0);

    // The state still saves whole after it all.
    juce::MemoryBlock last;
    p.getStateInformation (last);
    EXPECT_GT (last.getSize(), 0u);

    folder.deleteRecursively();
    p.releaseResources();
}
