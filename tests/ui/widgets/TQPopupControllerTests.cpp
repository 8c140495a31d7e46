#include "TQMessageLoop.h"
#include "TQPopupController.h"
#include "TQJoiningThread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

TEST (PopupController, MessagesFromManyThreadsAreAllShownOnTheMessageThread)
{
    constexpr int numThreads = 4, perThread = 5;

    // A fresh overlay each round, with the threads starting together on its first messages.
    for (int round = 0; round < 10; ++round)
    {
        TQPopupController popups;
        std::atomic<int> waiting { numThreads };

        std::vector<std::thread> threads;
        for (int t = 0; t < numThreads; ++t)
            threads.emplace_back ([&popups, &waiting, t]
            {
                --waiting;
                while (waiting.load() > 0)
                    std::this_thread::yield();

                for (int i = 0; i < perThread; ++i)
                    popups.addPopupMessage (TQPopupType::presetLoadFailed, juce::String (t * 100 + i));
            });

        for (auto& t : threads)
            t.join();

        EXPECT_TRUE (popups.getMessages().isEmpty());   // nothing is added off the message thread
        ASSERT_TRUE (tqtest::runMessageLoopUntil ([&] { return popups.getMessages().size() == numThreads * perThread; }));

        juce::StringArray texts;
        for (const auto& m : popups.getMessages())
            texts.add (m.text);

        for (int t = 0; t < numThreads; ++t)
            for (int i = 0; i < perThread; ++i)
                EXPECT_TRUE (texts.contains (juce::String (t * 100 + i)));
    }
}

TEST (PopupController, AMessageForAnOverlayThatIsGoneIsDropped)
{
    // The worker's second message goes to an overlay that stays: once it shows, the first one,
    // posted before it to the overlay that is gone, has been delivered and dropped, and its
    // callback let go without an answer.
    auto popups = std::make_unique<TQPopupController>();
    TQPopupController survivor;
    auto token = std::make_shared<int> (0);
    int answers = 0;

    tqtest::JoiningThread worker ([&]
    {
        popups->addPopupMessage (TQPopupType::missingSamples, "kick.wav", [token, &answers] (int) { ++answers; });
        survivor.addPopupMessage (TQPopupType::missingSamples, "snare.wav");
    });
    worker.join();
    popups.reset();

    ASSERT_TRUE (tqtest::runMessageLoopUntil ([&] { return survivor.getMessages().size() == 1; }));
    EXPECT_EQ (survivor.getMessages()[0].text, "snare.wav");
    EXPECT_EQ (token.use_count(), 1);
    EXPECT_EQ (answers, 0);
}
