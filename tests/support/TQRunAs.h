#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace tqtest
{

/** For the life of the object the process runs as the given wrapper type (what the plug-in
    client or the standalone program sets when it starts); the old type comes back after. */
struct RunAs
{
    explicit RunAs (juce::AudioProcessor::WrapperType type)
    {
        juce::PluginHostType::jucePlugInClientCurrentWrapperType = type;
    }

    ~RunAs()
    {
        juce::PluginHostType::jucePlugInClientCurrentWrapperType = previous;
    }

    const juce::AudioProcessor::WrapperType previous = juce::PluginHostType::jucePlugInClientCurrentWrapperType;

    JUCE_DECLARE_NON_COPYABLE (RunAs)
};

/** Seen as the VST3 plug-in. */
struct AsPlugin : RunAs
{
    AsPlugin() : RunAs (juce::AudioProcessor::wrapperType_VST3) {}
};

} // namespace tqtest
