/*
 * Opens and closes the built plug-in's editor three times on one prepared instance, checking its
 * size and rendering one block while it is open. The message loop runs after each opening and
 * closing, so that posted work is handled before the next step.
 */
#include "TQHostedPlugin.h"

#include <gtest/gtest.h>

#include <memory>

TEST (HostedPluginEditor, OpensAtFourByThreeAndClosesCleanlyMoreThanOnce)
{
    const auto description = tqtest::describeBuiltPlugin();
    auto instance = tqtest::createHostedInstance (description);
    ASSERT_NE (instance, nullptr);
    instance->prepareToPlay (44100.0, 512);
    ASSERT_TRUE (instance->hasEditor());

    for (int round = 0; round < 3; ++round)
    {
        // createEditorIfNeeded returns the active editor while there is one, so a round gets a new
        // one because the round before destroyed its own.
        std::unique_ptr<juce::AudioProcessorEditor> editor (instance->createEditorIfNeeded());
        ASSERT_NE (editor, nullptr);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (100);

        // The host's view of the editor: 4:3, at most the stored 1024 by 768.
        EXPECT_GT (editor->getWidth(), 0);
        EXPECT_NEAR ((double) editor->getWidth() / (double) editor->getHeight(), 4.0 / 3.0, 0.01);
        EXPECT_LE (editor->getWidth(), 1024);

        juce::AudioBuffer<float> buffer (instance->getTotalNumOutputChannels(), 512);
        juce::MidiBuffer midi;
        instance->processBlock (buffer, midi);   // the render runs beside an open editor

        editor.reset();
        juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    }

    instance->releaseResources();
}
