#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

class TQProcessor;

/** The editor window of the program and the plug-ins. */
class TQEditor : public juce::AudioProcessorEditor
{
public:
    explicit TQEditor (TQProcessor& processor);
    ~TQEditor() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    TQProcessor& processor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TQEditor)
};
