#pragma once

// Finds and instantiates a built VST3 bundle through JUCE's own VST3 hosting, the way a
// host does it; shared by the host tests and the benchmarks.

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace tqtest
{

/** The one plug-in type that the bundle declares; an empty description (and the reason in
    error) when there is not exactly one. */
inline juce::PluginDescription describeBundle (const juce::File& bundle, juce::String& error)
{
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> found;
    format.findAllTypesForFile (found, bundle.getFullPathName());

    if (found.size() != 1)
    {
        error = juce::String (found.size()) + " plug-in types found in " + bundle.getFullPathName();
        return {};
    }

    return *found[0];
}

/** A new instance of the described plug-in (module load included), or null with the
    host's reason in error. */
inline std::unique_ptr<juce::AudioPluginInstance> createInstance (const juce::PluginDescription& description,
                                                                  juce::String& error)
{
    juce::VST3PluginFormat format;
    return format.createInstanceFromDescription (description, 44100.0, 512, error);
}

} // namespace tqtest
