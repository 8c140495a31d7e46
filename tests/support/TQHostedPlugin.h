#pragma once

#include "TQPluginHosting.h"

#include <gtest/gtest.h>

#include <memory>

namespace tqtest
{

/** The built VST3 bundle, found and instantiated the way a host does it. */
inline juce::PluginDescription describeBuiltPlugin()
{
    juce::String error;
    auto description = describeBundle (juce::File (TQ_VST3_BUNDLE), error);
    EXPECT_TRUE (error.isEmpty()) << error;
    return description;
}

inline std::unique_ptr<juce::AudioPluginInstance> createHostedInstance (const juce::PluginDescription& description)
{
    juce::String error;
    auto instance = createInstance (description, error);
    EXPECT_NE (instance, nullptr) << error;
    return instance;
}

/** The plug-in's own bytes inside the state that JUCE's VST3 hosting wraps around them. */
inline juce::MemoryBlock componentState (const juce::MemoryBlock& hostState)
{
    juce::MemoryBlock bytes;

    if (auto xml = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), (int) hostState.getSize()))
        if (auto* component = xml->getChildByName ("IComponent"))
            bytes.fromBase64Encoding (component->getAllSubText());

    return bytes;
}

/** The plug-in's own bytes wrapped the way JUCE's VST3 hosting stores them. */
inline juce::MemoryBlock wrapComponentState (const void* data, size_t size)
{
    juce::XmlElement wrapped ("VST3PluginState");
    wrapped.createNewChildElement ("IComponent")->addTextElement (juce::MemoryBlock (data, size).toBase64Encoding());
    juce::MemoryBlock hostState;
    juce::AudioProcessor::copyXmlToBinary (wrapped, hostState);
    return hostState;
}

} // namespace tqtest
