#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

class TQEditorState;
class TQManager;

/** The editor window of the program and the plug-ins. */
class TQEditor : public juce::AudioProcessorEditor
{
public:
    TQEditor (juce::AudioProcessor& processor, TQManager& manager, TQEditorState& state);
    ~TQEditor() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    TQManager& manager;
    TQEditorState& state;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TQEditor)
};
