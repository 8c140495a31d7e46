/*
 * Sorts the wrapper type that JUCE reports for this process into plug-in or standalone; a type
 * that neither function names, such as wrapperType_Undefined, makes both return false.
 */
#include "TQRunMode.h"

#include <juce_audio_processors/juce_audio_processors.h>

bool isRunningAsPlugin()
{
    switch (juce::PluginHostType::getPluginLoadedAs())
    {
        case juce::AudioProcessor::wrapperType_VST:
        case juce::AudioProcessor::wrapperType_VST3:
        case juce::AudioProcessor::wrapperType_AudioUnitv3:
        case juce::AudioProcessor::wrapperType_AAX:
            return true;
        default:
            return false;
    }
}

bool isRunningStandalone()
{
    return juce::PluginHostType::getPluginLoadedAs() == juce::AudioProcessor::wrapperType_Standalone;
}
