#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace
{
/** The built VST3 bundle, loaded the way a host loads it. */
struct HostedPlugin : ::testing::Test
{
    static void SetUpTestSuite()
    {
        juce::VST3PluginFormat format;
        juce::OwnedArray<juce::PluginDescription> found;
        format.findAllTypesForFile (found, juce::File (TQ_VST3_BUNDLE).getFullPathName());
        ASSERT_EQ (found.size(), 1) << TQ_VST3_BUNDLE;
        description = *found[0];
    }

    void SetUp() override
    {
        juce::VST3PluginFormat format;
        juce::String error;
        instance = format.createInstanceFromDescription (description, 44100.0, 512, error);
        ASSERT_NE (instance, nullptr) << error;
    }

    void TearDown() override
    {
        if (instance != nullptr)
            instance->releaseResources();
        instance.reset();
    }

    /** The plug-in's own bytes inside the state that JUCE's VST3 hosting wraps around them. */
    static juce::MemoryBlock componentState (const juce::MemoryBlock& hostState)
    {
        juce::MemoryBlock bytes;

        if (auto xml = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), (int) hostState.getSize()))
            if (auto* component = xml->getChildByName ("IComponent"))
                bytes.fromBase64Encoding (component->getAllSubText());

        return bytes;
    }

    static inline juce::PluginDescription description;
    std::unique_ptr<juce::AudioPluginInstance> instance;
};
} // namespace

TEST_F (HostedPlugin, DescribesItselfAsTheInstrument)
{
    EXPECT_EQ (description.name, "Tactera 4");
    EXPECT_EQ (description.manufacturerName, "Ostrovane");
    EXPECT_EQ (description.version, "4.0.9");
    EXPECT_TRUE (description.isInstrument);
    EXPECT_EQ (description.category, "Instrument|Instrument Sampler");

    EXPECT_EQ (instance->getName(), "Tactera 4");
    EXPECT_TRUE (instance->acceptsMidi());
    EXPECT_TRUE (instance->producesMidi());
    EXPECT_EQ (instance->getTailLengthSeconds(), 0.0);
}

TEST_F (HostedPlugin, HasNineNamedOutputBusesAndNoInputs)
{
    EXPECT_EQ (instance->getBusCount (true), 0);
    ASSERT_EQ (instance->getBusCount (false), 9);
    EXPECT_EQ (instance->getBus (false, 0)->getName(), "Output");

    for (int i = 1; i <= 8; ++i)
        EXPECT_EQ (instance->getBus (false, i)->getName(), "Track " + juce::String (i));

    EXPECT_EQ (instance->getTotalNumOutputChannels(), 18);
}

TEST_F (HostedPlugin, RendersSilenceWhenStopped)
{
    instance->prepareToPlay (44100.0, 512);
    juce::AudioBuffer<float> buffer (instance->getTotalNumOutputChannels(), 512);
    juce::MidiBuffer midi;

    for (int block = 0; block < 4; ++block)
    {
        buffer.clear();
        buffer.setSample (0, 0, 0.5f);   // whatever the host leaves there must be overwritten
        instance->processBlock (buffer, midi);
        EXPECT_EQ (buffer.getMagnitude (0, buffer.getNumSamples()), 0.0f);
    }
}

TEST_F (HostedPlugin, StateSurvivesARoundTripAndBadBytes)
{
    juce::MemoryBlock state;
    instance->getStateInformation (state);
    const auto own = componentState (state);
    ASSERT_GE (own.getSize(), 4u);
    EXPECT_EQ (juce::String::fromUTF8 ((const char*) own.getData(), 4), "tqst");

    instance->setStateInformation (state.getData(), (int) state.getSize());

    juce::MemoryBlock again;
    instance->getStateInformation (again);
    EXPECT_EQ (again, state);

    juce::Random random (42);
    for (int i = 0; i < 100; ++i)
    {
        juce::MemoryBlock bytes ((size_t) random.nextInt (2000) + 1);
        random.fillBitsRandomly (bytes.getData(), bytes.getSize());
        if (i % 2 == 0 && bytes.getSize() > 4)
            std::memcpy (bytes.getData(), own.getData(), 4);

        // Straight into the plug-in's component state, and wrapped the way a host stores it.
        instance->setStateInformation (bytes.getData(), (int) bytes.getSize());

        juce::XmlElement wrapped ("VST3PluginState");
        wrapped.createNewChildElement ("IComponent")->addTextElement (bytes.toBase64Encoding());
        juce::MemoryBlock wrappedBytes;
        juce::AudioProcessor::copyXmlToBinary (wrapped, wrappedBytes);
        instance->setStateInformation (wrappedBytes.getData(), (int) wrappedBytes.getSize());
    }

    // Every cut inside the headers, then cuts spread over the rest of the document.
    std::vector<size_t> cuts;
    for (size_t cut = 0; cut < juce::jmin ((size_t) 64, own.getSize()); ++cut)
        cuts.push_back (cut);
    for (size_t cut = 64; cut < own.getSize(); cut += juce::jmax ((size_t) 1, own.getSize() / 200))
        cuts.push_back (cut);

    for (auto cut : cuts)
    {
        juce::XmlElement wrapped ("VST3PluginState");
        wrapped.createNewChildElement ("IComponent")->addTextElement (juce::MemoryBlock (own.getData(), cut).toBase64Encoding());
        juce::MemoryBlock wrappedBytes;
        juce::AudioProcessor::copyXmlToBinary (wrapped, wrappedBytes);
        instance->setStateInformation (wrappedBytes.getData(), (int) wrappedBytes.getSize());
    }

    juce::MemoryBlock after;
    instance->getStateInformation (after);
    EXPECT_EQ (after, state);
}
