/*
 * Loads the built VST3 bundle as a host and checks its description, buses, silence when stopped,
 * state handling and thread count. The fixture reads the description once for the suite and gives
 * each test an instance of its own. The thread test does without the fixture, because it has to
 * list the threads before its instance exists.
 */
#include "TQHostedPlugin.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <vector>

namespace
{
/** The names of the threads this process runs now, by thread id. */
std::map<juce::String, juce::String> threadsNow()
{
    std::map<juce::String, juce::String> threads;

    // Linux lists each thread of the process as a directory named by its id, with the thread's
    // name in comm. Keying by id keeps threads that share a name apart.
    for (const auto& task : juce::File ("/proc/self/task").findChildFiles (juce::File::findDirectories, false))
        threads[task.getFileName()] = task.getChildFile ("comm").loadFileAsString().trim();

    return threads;
}

/** The built VST3 bundle, loaded the way a host loads it. */
struct HostedPlugin : ::testing::Test
{
    static void SetUpTestSuite()   { description = tqtest::describeBuiltPlugin(); }

    void SetUp() override
    {
        instance = tqtest::createHostedInstance (description);
        ASSERT_NE (instance, nullptr);
    }

    void TearDown() override
    {
        // TearDown runs even when the assertion in SetUp has failed, and the instance is null
        // then.
        if (instance != nullptr)
            instance->releaseResources();
        instance.reset();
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
    const auto own = tqtest::componentState (state);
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
        // Even rounds start with the four right bytes, so a look at those alone does not turn them
        // away; odd rounds are random throughout. The size test keeps the copy inside the block,
        // which can be a single byte.
        if (i % 2 == 0 && bytes.getSize() > 4)
            std::memcpy (bytes.getData(), own.getData(), 4);

        // Straight into the plug-in's component state, and wrapped the way a host stores it.
        instance->setStateInformation (bytes.getData(), (int) bytes.getSize());

        const auto wrappedBytes = tqtest::wrapComponentState (bytes.getData(), bytes.getSize());
        instance->setStateInformation (wrappedBytes.getData(), (int) wrappedBytes.getSize());
    }

    // Every cut inside the headers, then cuts spread over the rest of the document.
    std::vector<size_t> cuts;
    for (size_t cut = 0; cut < juce::jmin ((size_t) 64, own.getSize()); ++cut)
        cuts.push_back (cut);
    // The step is a 200th of the size but at least 1, because a size under 200 would give 0 and
    // the loop would never end. With 10,000 bytes the cuts fall at 64, 114, 164 and so on.
    for (size_t cut = 64; cut < own.getSize(); cut += juce::jmax ((size_t) 1, own.getSize() / 200))
        cuts.push_back (cut);

    for (auto cut : cuts)
    {
        const auto wrappedBytes = tqtest::wrapComponentState (own.getData(), cut);
        instance->setStateInformation (wrappedBytes.getData(), (int) wrappedBytes.getSize());
    }

    juce::MemoryBlock after;
    instance->getStateInformation (after);
    // Compared once, after the 200 random loads and the cuts, so a load that leaves a lasting
    // change fails here without telling which one it was.
    EXPECT_EQ (after, state);
}

// What one instance starts of its own, counted with no other instance alive: the threads it
// shares with the other instances of the process come with the first one.
TEST (HostedPluginThreads, OneInstanceStartsAtMostSixThreads)
{
    const auto description = tqtest::describeBuiltPlugin();
    // Listed after the bundle has been described, so that threads left from that step are not
    // counted as the instance's.
    const auto before = threadsNow();
    auto instance = tqtest::createHostedInstance (description);
    ASSERT_NE (instance, nullptr);
    const auto with = threadsNow();

    juce::StringArray added;

    // A thread counts when its id was not there before. StringArray::add keeps repeated names, so
    // threads with equal names count separately.
    for (const auto& [id, name] : with)
        if (before.count (id) == 0)
            added.add (name);

    EXPECT_LE (added.size(), 6) << added.joinIntoString (", ");
}
