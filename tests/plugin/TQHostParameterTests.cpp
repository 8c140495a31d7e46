#include "TQHostedPlugin.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace
{
/** The parameter changes that the plug-in itself sends to its host. */
struct Echoes : juce::AudioProcessorListener
{
    // The plug-in's own message thread sends them while the test's thread reads them.
    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float value) override
    {
        const juce::ScopedLock sl (lock);
        calls.push_back ({ index, value });
    }

    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}

    void clear()                                   { const juce::ScopedLock sl (lock); calls.clear(); }
    std::vector<std::pair<int, float>> taken() const   { const juce::ScopedLock sl (lock); return calls; }

private:
    juce::CriticalSection lock;
    std::vector<std::pair<int, float>> calls;
};

/** The built VST3 bundle with its 84 parameters, loaded the way a host loads it. */
struct HostParameters : ::testing::Test
{
    static void SetUpTestSuite()   { description = tqtest::describeBuiltPlugin(); }

    void SetUp() override
    {
        instance = tqtest::createHostedInstance (description);
        ASSERT_NE (instance, nullptr);
        instance->prepareToPlay (44100.0, 512);
        instance->addListener (&echoes);
    }

    void TearDown() override
    {
        if (instance == nullptr)
            return;

        instance->removeListener (&echoes);
        instance->releaseResources();
        instance.reset();
    }

    juce::AudioProcessorParameter& parameter (int id)   { return *instance->getParameters()[id]; }

    /** Host automation: the values go to the plug-in with the next block. */
    void automate (int id, float value)
    {
        parameter (id).setValue (value);
        renderBlock();
    }

    void renderBlock()
    {
        juce::AudioBuffer<float> buffer (instance->getTotalNumOutputChannels(), 512);
        juce::MidiBuffer midi;
        instance->processBlock (buffer, midi);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    }

    /** What the plug-in's model holds: a host reads the parameters afresh after a state load. */
    float modelValue (int id)
    {
        juce::MemoryBlock state;
        instance->getStateInformation (state);
        instance->setStateInformation (state.getData(), (int) state.getSize());
        return parameter (id).getValue();
    }

    static inline juce::PluginDescription description;
    std::unique_ptr<juce::AudioPluginInstance> instance;
    Echoes echoes;
};
} // namespace

TEST_F (HostParameters, AreTheEightyFourNamedParametersWithTheirDefaultsAndTexts)
{
    // The 84 of the program come first; after them the VST3 wrapper adds its bypass switch
    // and the controllers through which a VST3 instrument receives MIDI controllers.
    const auto& all = instance->getParameters();
    ASSERT_GT (all.size(), 84);
    EXPECT_EQ (all[84]->getName (64), "Bypass");

    int wrappers = 0;
    for (int i = 85; i < all.size(); ++i)
        wrappers += all[i]->getName (64).startsWith ("MIDI CC ") ? 1 : 0;
    EXPECT_EQ (wrappers, all.size() - 85) << all[85]->getName (64);

    struct Case { int id; const char* name; float defaultValue; float value; const char* text; };
    const Case cases[] = {
        { 0, "Master Volume", 0.9f, 0.9f, "0.90" },
        { 1, "T1 Volume", 0.9f, 0.25f, "0.25" },
        { 8, "T8 Volume", 0.9f, 1.0f, "1.00" },
        { 9, "T1 Pan", 0.5f, 0.5f, "0.00" },
        { 12, "T4 Pan", 0.5f, 0.75f, "25.00" },
        { 16, "T8 Pan", 0.5f, 0.0f, "-50.00" },
        { 17, "T1 Quantization", 7.0f / 11.0f, 7.0f / 11.0f, "1/16" },
        { 20, "T4 Quantization", 7.0f / 11.0f, 8.0f / 11.0f, "1/16T" },
        { 24, "T8 Quantization", 7.0f / 11.0f, 1.0f, "1/64" },
        { 25, "T1 Filter freq", 130.0f / 19980.0f, 0.0f, "20.00" },
        { 32, "T8 Filter freq", 130.0f / 19980.0f, 1.0f, "20000.00" },
        { 33, "T1 Filter Res", 0.0f, 0.0f, "1.00" },
        { 40, "T8 Filter Res", 0.0f, 1.0f, "15.00" },
        { 41, "T1 Mute", 0.0f, 1.0f, "On" },
        { 48, "T8 Mute", 0.0f, 0.0f, "Off" },
        { 49, "T1 Solo", 0.0f, 1.0f, "On" },
        { 57, "Randomize All", 0.0f, 0.0f, "Off" },
        { 58, "Randomize T1", 0.0f, 1.0f, "On" },
        { 65, "Randomize T8", 0.0f, 0.0f, "Off" },
        { 66, "Temporarily Randomize All", 0.0f, 1.0f, "On" },
        { 67, "Temporarily Randomize T1", 0.0f, 0.0f, "Off" },
        { 74, "Temporarily Randomize T8", 0.0f, 0.0f, "Off" },
        { 75, "T1 Filter Active", 0.0f, 1.0f, "On" },
        { 82, "T8 Filter Active", 0.0f, 0.0f, "Off" },
        { 83, "Complexity", 0.4f, 0.53f, "53" },
    };

    for (auto& c : cases)
    {
        auto& p = parameter (c.id);
        EXPECT_EQ (p.getName (64), c.name) << c.id;
        EXPECT_NEAR (p.getDefaultValue(), c.defaultValue, 1.0e-6) << c.name;
        EXPECT_EQ (p.getText (c.value, 64), c.text) << c.name;
        EXPECT_EQ (p.getNumSteps(), c.id >= 41 && c.id <= 82 ? 2 : (c.id >= 9 && c.id <= 16 ? 101 : (c.id >= 17 && c.id <= 24 ? 12 : p.getNumSteps()))) << c.name;
    }

    // Every parameter has a name of its own.
    juce::StringArray names;
    for (int id = 0; id < 84; ++id)
        names.addIfNotAlreadyThere (parameter (id).getName (64));
    EXPECT_EQ (names.size(), 84);
}

TEST_F (HostParameters, TextsTypedIntoTheHostBecomeValues)
{
    struct Case { int id; const char* text; float value; };
    const Case cases[] = {
        { 17, "1/16", 7.0f / 11.0f },
        { 18, "1/16t", 8.0f / 11.0f },
        { 19, "1/3", 0.0f },
        { 9, "25", 0.75f },
        { 25, "150", 130.0f / 19980.0f },
        { 17, " 1/16", 0.0f },          // only the names themselves
        { 41, "On", 1.0f },
        { 41, "Off", 0.0f },
        { 41, "on", 0.0f },             // a switch is on for exactly "On"
        { 49, "ON", 0.0f },
        { 75, " On", 0.0f },
        { 0, "5", 1.0f },               // numbers beyond the range are brought into it
        { 9, "-80", 0.0f },
        { 83, "53", 0.53f },
    };

    for (auto& c : cases)
        EXPECT_NEAR (parameter (c.id).getValueForText (c.text), c.value, 1.0e-5) << c.id << " " << c.text;
}

TEST_F (HostParameters, AutomationWritesTheModel)
{
    struct Case { int id; float written; float held; };
    const Case cases[] = {
        { 1, 0.25f, 0.25f },            // volume
        { 5, 0.0f, 0.0f },
        { 0, 0.5f, 0.5f },              // master volume
        { 17, 8.0f / 11.0f, 8.0f / 11.0f },   // quantisation, to the nearest name
        { 18, 0.3f, 3.0f / 11.0f },
        { 24, 1.0f, 1.0f },
        { 44, 1.0f, 1.0f },             // mute
        { 44, 0.0f, 0.0f },
        { 83, 0.53f, 0.53f },           // complexity keeps its whole percent
        { 83, 0.29f, 0.29f },
    };

    for (auto& c : cases)
    {
        automate (c.id, c.written);
        EXPECT_NEAR (modelValue (c.id), c.held, 1.0e-6) << c.id << " " << c.written;
    }
}

TEST_F (HostParameters, MutingASoloedTrackClearsItsSoloAndEchoesOnlyThat)
{
    automate (50, 1.0f);   // T2 Solo
    echoes.clear();
    automate (42, 1.0f);   // T2 Mute

    // The plug-in's own message thread sends the echo: wait for it. The host's own value is
    // never sent back, so the solo's echo is the only one.
    const auto end = juce::Time::getMillisecondCounter() + 20000;

    while (echoes.taken().empty() && juce::Time::getMillisecondCounter() < end)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);

    EXPECT_EQ (echoes.taken(), (std::vector<std::pair<int, float>> { { 50, 0.0f } }));
    EXPECT_EQ (modelValue (42), 1.0f);
    EXPECT_EQ (modelValue (50), 0.0f);
}

TEST_F (HostParameters, DiceTriggersKeepTheHostsLevelAndAreNeverEchoed)
{
    struct Case { int id; std::vector<float> values; };
    const Case cases[] = {
        { 57, { 1.0f, 1.0f, 0.0f } },
        { 58, { 1.0f, 0.0f, 1.0f } },
        { 65, { 0.6f, 0.2f } },
    };

    for (auto& c : cases)
    {
        for (auto v : c.values)
        {
            echoes.clear();
            automate (c.id, v);
            juce::MessageManager::getInstance()->runDispatchLoopUntil (20);

            for (auto& [index, value] : echoes.taken())
                EXPECT_FALSE (index >= 57 && index <= 65) << index;

            EXPECT_EQ (modelValue (c.id), v >= 0.5f ? 1.0f : 0.0f) << c.id;
        }
    }
}

TEST_F (HostParameters, TheTemporarySwitchesReadAfterAStateLoadAreTheStoredOnes)
{
    const auto switches = [this]
    {
        std::vector<float> v;

        for (int id = 66; id <= 74; ++id)
            v.push_back (parameter (id).getValue());

        return v;
    };

    automate (67, 1.0f);
    automate (70, 1.0f);
    const auto stored = switches();
    ASSERT_EQ (stored, (std::vector<float> { 1, 1, 0, 0, 1, 0, 0, 0, 0 }));
    juce::MemoryBlock state;
    instance->getStateInformation (state);

    automate (67, 0.0f);
    automate (68, 1.0f);
    automate (70, 0.0f);
    ASSERT_NE (switches(), stored);

    instance->setStateInformation (state.getData(), (int) state.getSize());
    EXPECT_EQ (switches(), stored);
    renderBlock();
    EXPECT_EQ (switches(), stored);
}
