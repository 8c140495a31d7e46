#pragma once

#include "TQAudioFixtures.h"
#include "TQLibraryTransferJob.h"
#include "TQMessageLoop.h"
#include "TQPaths.h"
#include "TQProcessor.h"
#include "TQSampleManager.h"
#include "TQTestPopups.h"
#include "TQTrack.h"

#include <gtest/gtest.h>

namespace tqtest
{
/** A sample manager of its own over a temporary library root and its own "slibrary.tqx",
    beside a real processor; the process-wide root comes back when the test ends. */
struct SampleLibrary : ::testing::Test
{
    void SetUp() override
    {
        previousRoot = TQPaths::instance().getLibraryRoot();
        root = temp.file ("Library/Tactera 4");
        root.createDirectory();
        TQPaths::instance().setLibraryRoot (root);
        open();
    }

    void TearDown() override
    {
        samples.reset();
        settle();
        TQPaths::instance().setLibraryRoot (previousRoot);
    }

    /** A fresh manager, as at the next start. */
    void open()
    {
        samples.reset();
        samples = std::make_unique<TQSampleManager> (manager, manager.getFormatManager(), manager.getCallbackLock(), libraryFile);
    }

    /** Until no save, move or load job is left and the posted messages are delivered. */
    void settle()
    {
        // Twice: a posted message may queue a further job.
        auto& pool = manager.getThreadPool();

        for (int round = 0; round < 2; ++round)
        {
            ASSERT_TRUE (runMessageLoopUntil ([&pool] { return pool.getNumJobs() == 0; }, 60000));
            runMessageLoopFor (10);
        }
    }

    /** A short audio file (its parent folders made); its bytes tell it from the others. */
    juce::File wav (const juce::File& f, int length = 200)
    {
        f.getParentDirectory().createDirectory();
        EXPECT_TRUE (writeAudioFile (f, makeClick (length), 44100.0)) << f.getFullPathName();
        return f;
    }

    TQSampleLibraryFile::Content stored() const
    {
        return TQSampleLibraryFile::read (libraryFile, TQPaths::instance().documentsRoot);
    }

    const juce::Array<TQPopupController::Message>& popups()   { return popupMessages (manager); }
    TQPopupController& controller()                           { return popupController (manager); }

    TempFolder temp;
    TQProcessor processor;
    TQManager& manager = processor.getManager();
    juce::File previousRoot, root;
    juce::File libraryFile = temp.file ("data/slibrary.tqx");
    std::unique_ptr<TQSampleManager> samples;
};
} // namespace tqtest
