// A host saves and restores the plug-in's state on a thread of its own while the user edits
// on the message thread. Run in the thread-sanitizer build, where every unguarded field that
// both sides touch is a reported race.
#include "TQDocumentFile.h"
#include "TQTrackDefaults.h"
#include "TQMessageLoop.h"
#include "TQProcessor.h"
#include "TQRenderRig.h"
#include "TQSettings.h"
#include "TQTrack.h"
#include "tqkReader.h"
#include "TQJoiningThread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

using namespace tqtest;

TEST (ProcessorThreads, HostThreadSavesAndLoadsWhileTheMessageThreadEdits)
{
    RenderRig rig (44100.0, 256);
    auto& p = rig.processor;
    auto& manager = rig.manager();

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

    tqtest::JoiningThread host ([&]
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
    settleUntil ([&] { return (saved.load()) == (rounds); });

    EXPECT_EQ (saved.load(), rounds);
    EXPECT_GT (edits, 0);

    // The state still saves whole after it all.
    juce::MemoryBlock last;
    p.getStateInformation (last);
    EXPECT_GT (last.getSize(), 0u);

    folder.deleteRecursively();
}

// Instances of the plug-in in one host share the user's settings, catalogue and mapping files
// and write them whenever their user changes something: however their writes meet, a reader
// always finds one writer's whole file, and no temporary file is left behind.
TEST (ProcessorThreads, InstancesWritingTheSharedFilesAtOnceLeaveEachFileWhole)
{
    std::vector<std::unique_ptr<TQProcessor>> instances;

    for (int i = 0; i < 4; ++i)
        instances.push_back (std::make_unique<TQProcessor>());

    for (auto& p : instances)
        ASSERT_TRUE (runMessageLoopUntil ([&p] { return p->getManager().getPresetManager().isContentLoaded(); }, 60000));

    auto& settings = TQSettings::instance();
    auto& first = instances.front()->getManager();
    const auto catalogueFile = first.getPresetManager().getLibraryFile();
    const auto mappingFile = first.getMidiLearnManager().getMappingFile();

    // What one writer alone leaves: every instance writes the same settings and mappings.
    ASSERT_TRUE (settings.save());
    ASSERT_TRUE (first.getMidiLearnManager().writeStateToFile());
    ASSERT_TRUE (first.getPresetManager().saveContentNow (catalogueFile));
    juce::MemoryBlock settingsBytes, mappingBytes;
    ASSERT_TRUE (settings.settingsFile.loadFileAsData (settingsBytes));
    ASSERT_TRUE (mappingFile.loadFileAsData (mappingBytes));

    auto catalogueIsWhole = [&catalogueFile]
    {
        juce::MemoryBlock data;

        // Read as the program reads it, through one open file: juce::File::loadFileAsData asks
        // the path for the size again after the open, which a replacement in between changes.
        if (! readWholeDocumentFile (catalogueFile, data) || data.isEmpty())
            return false;

        try
        {
            juce::MemoryInputStream in (data, false);
            tqk::Reader r (in);
            (void) r.read<std::uint8_t> (0x76D28A1A);            // version
            (void) r.read<std::vector<juce::String>> (0x2CA135CD);   // favourites
            (void) r.read<std::vector<juce::String>> (0xAE97E7D2);   // smart marks
            r.readList<std::tuple<juce::String, std::uint8_t, std::uint8_t, std::uint8_t, std::uint8_t,
                                  std::uint64_t, std::uint64_t, std::uint64_t, std::uint64_t>> (0x5A0C71E3,
                [] (size_t, const auto&) {});   // the record of the preset files
            return true;
        }
        catch (const std::exception&)
        {
            return false;
        }
    };

    ASSERT_TRUE (catalogueIsWhole());

    constexpr int rounds = 60;
    std::atomic<bool> writeFailed { false };
    std::vector<std::thread> writers;

    for (auto& p : instances)
    {
        writers.emplace_back ([&p, &settings, &writeFailed, catalogueFile]
        {
            auto& presets = p->getManager().getPresetManager();

            for (int i = 0; i < rounds; ++i)
                if (! settings.save() || ! presets.saveContentNow (catalogueFile))
                    writeFailed = true;
        });
    }

    // The mappings are written on the message thread, between the checks.
    int checks = 0;

    for (int i = 0; i < rounds; ++i)
    {
        for (auto& p : instances)
            EXPECT_TRUE (p->getManager().getMidiLearnManager().writeStateToFile());

        juce::MemoryBlock s, m;
        EXPECT_TRUE (readWholeDocumentFile (settings.settingsFile, s));
        EXPECT_TRUE (readWholeDocumentFile (mappingFile, m));
        EXPECT_EQ (s, settingsBytes);
        EXPECT_EQ (m, mappingBytes);
        EXPECT_TRUE (catalogueIsWhole());
        ++checks;
    }

    for (auto& w : writers)
        w.join();

    EXPECT_FALSE (writeFailed.load());
    EXPECT_EQ (checks, rounds);
    EXPECT_TRUE (catalogueIsWhole());

    for (const auto& folder : { settings.settingsFile.getParentDirectory(), catalogueFile.getParentDirectory(),
                                mappingFile.getParentDirectory() })
        EXPECT_TRUE (folder.findChildFiles (juce::File::findFiles, false, "*.tmp", juce::File::FollowSymlinks::no).isEmpty())
            << folder.getFullPathName();
}
