#pragma once

// A preset manager over presets and a library root of its own in a temporary folder, for the
// tests that import packs into it; the previous library root comes back after each test.

#include "TQAudioFixtures.h"
#include "TQMessageLoop.h"
#include "TQPaths.h"
#include "TQPresetImportWatch.h"
#include "TQProcessor.h"

#include <gtest/gtest.h>

#include <memory>

namespace tqtest
{

struct PackImportFixture : ::testing::Test
{
    void SetUp() override
    {
        previousRoot = TQPaths::instance().getLibraryRoot();
        libraryRoot = temp.file ("Library/Tactera 4");
        libraryRoot.createDirectory();
        TQPaths::instance().setLibraryRoot (libraryRoot);
        presetsRoot = temp.file ("Presets");
        presets = std::make_unique<TQPresetManager> (manager, presetsRoot);
        presets->addListener (&watch);
    }

    void TearDown() override
    {
        ASSERT_TRUE (runMessageLoopUntil ([this]
        {
            auto& pool = manager.getThreadPool();
            return ! pool.hasJobNamed ("save-library") && ! pool.hasJobNamed ("import-pack_") && ! pool.hasJobNamed ("export-pack");
        }, 60000));
        presets.reset();
        TQPaths::instance().setLibraryRoot (previousRoot);
    }

    /** Imports the archive and runs the message loop until the import has told that it
        finished (the given count of imports, when one is given). */
    void import (const juce::File& archive, int expectedFinished = -1)
    {
        const int target = expectedFinished < 0 ? watch.finished + 1 : expectedFinished;
        presets->importPack (juce::URL (archive), {}, {});
        ASSERT_TRUE (runMessageLoopUntil ([&] { return watch.finished >= target; }, 60000));
    }

    TempFolder temp;
    TQProcessor processor;
    TQManager& manager = processor.getManager();
    juce::File previousRoot, libraryRoot, presetsRoot;
    PresetImportWatch watch;   // outlives the preset manager
    std::unique_ptr<TQPresetManager> presets;
};

} // namespace tqtest
