/*
 * Edits the plug-in's saved state at byte level, loads it and checks what the plug-in saves next.
 * A test takes the plug-in's own bytes out of the host's block, finds an element by its header,
 * overwrites the value byte behind it and wraps the result again for loading. A patch replaces one
 * byte in place, so sizes stay right. Elements that repeat per track or step are told apart by
 * their order of occurrence.
 */
#include "TQHostedPlugin.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace
{
using Bytes = std::vector<std::uint8_t>;

/** The VST3 bundle hosted twice, with the plug-in's own state bytes edited in place. */
struct HostedState : ::testing::Test
{
    static void SetUpTestSuite()   { description = tqtest::describeBuiltPlugin(); }

    std::unique_ptr<juce::AudioPluginInstance> create()   { return tqtest::createHostedInstance (description); }

    static Bytes ownBytes (juce::AudioPluginInstance& instance)
    {
        juce::MemoryBlock hostState;
        instance.getStateInformation (hostState);
        const auto bytes = tqtest::componentState (hostState);
        auto* p = (const std::uint8_t*) bytes.getData();
        return Bytes (p, p + bytes.getSize());
    }

    static void setOwnBytes (juce::AudioPluginInstance& instance, const Bytes& bytes)
    {
        const auto hostState = tqtest::wrapComponentState (bytes.data(), bytes.size());
        instance.setStateInformation (hostState.getData(), (int) hostState.getSize());
    }

    // Lowest byte first, whatever the machine's own order: 0xd975992f becomes 2f 99 75 d9.
    static Bytes le32 (std::uint32_t id)
    {
        return { (std::uint8_t) id, (std::uint8_t) (id >> 8), (std::uint8_t) (id >> 16), (std::uint8_t) (id >> 24) };
    }

    /** Offsets of every occurrence of the pattern. */
    static std::vector<size_t> find (const Bytes& bytes, const Bytes& pattern)
    {
        std::vector<size_t> at;

        // Adding on the left avoids bytes.size() - pattern.size(), which would wrap to a huge
        // number for a pattern longer than the data.
        for (size_t i = 0; i + pattern.size() <= bytes.size(); ++i)
            if (std::equal (pattern.begin(), pattern.end(), bytes.begin() + (std::ptrdiff_t) i))
                at.push_back (i);

        return at;
    }

    /** A one-byte small property: id, kind 0x10, size 1, the value code, then the value. */
    static Bytes smallProperty (std::uint32_t id, std::uint8_t code)
    {
        // The result ends with the code and leaves the value out, so the value lies header.size()
        // bytes past a match: 4 + 3 = 7 here, 4 + 5 = 9 for a record field.
        auto b = le32 (id);
        b.insert (b.end(), { 0x10, 0x01, code });
        return b;
    }

    /** A one-byte record field: id, size 1 (u32), the value code, then the value. */
    static Bytes recordField (std::uint32_t id, std::uint8_t code)
    {
        auto b = le32 (id);
        b.insert (b.end(), { 0x01, 0x00, 0x00, 0x00, code });
        return b;
    }

    /** Sets the value byte of the n-th occurrence of a one-byte element; false when absent. */
    static bool patch (Bytes& bytes, const Bytes& header, size_t occurrence, std::uint8_t value)
    {
        auto at = find (bytes, header);

        if (occurrence >= at.size())
            return false;

        bytes[at[occurrence] + header.size()] = value;
        return true;
    }

    static std::uint8_t valueOf (const Bytes& bytes, const Bytes& header, size_t occurrence)
    {
        auto at = find (bytes, header);
        // 0xEE (238) stands for an absent element and differs from the values the tests expect, so
        // a missing element fails the comparison.
        return occurrence < at.size() ? bytes[at[occurrence] + header.size()] : (std::uint8_t) 0xEE;
    }

    static inline juce::PluginDescription description;
};

// The last argument is the value code, 0 for the switches and 2 for the numbers. It is part of the
// searched pattern, so a wrong code would miss the element and patch would return false.
const auto stepActive = [] { return HostedState::recordField (0xd975992f, 0); };
const auto mute = [] { return HostedState::smallProperty (0xd6069f54, 0); };
const auto colour = [] { return HostedState::smallProperty (0x0205e0fd, 2); };
const auto rangeEnd = [] { return HostedState::smallProperty (0x6a8e75aa, 2); };
const auto selectedTrack = [] { return HostedState::smallProperty (0x11413B7A, 2); };
const auto complexity = [] { return HostedState::smallProperty (0xC2934718, 2); };
const auto formatVersion = [] { return HostedState::smallProperty (0x76D28A1A, 2); };
const auto lockNotes = [] { return HostedState::smallProperty (0xB07E25AA, 0); };
} // namespace

TEST_F (HostedState, EditedTracksSurviveARoundTripIntoAFreshInstance)
{
    auto first = create();
    ASSERT_NE (first, nullptr);
    auto bytes = ownBytes (*first);
    ASSERT_GT (bytes.size(), 1000u);

    // The plug-in writes the host-only flags as well.
    EXPECT_EQ (find (bytes, lockNotes()).size(), 1u);
    // Eight tracks of 32 steps in track order, so a step's occurrence is track * 32 + step, both
    // from 0: step 3 of track 2 is 32 + 3 = 35.
    ASSERT_EQ (find (bytes, stepActive()).size(), 8u * 32u);

    // Track 1: steps 0, 4, 8 on, muted, range to step 15; track 2: step 3 on, colour 9.
    for (size_t step : { 0u, 4u, 8u, 32u + 3u })
        ASSERT_TRUE (patch (bytes, stepActive(), step, 1));

    ASSERT_TRUE (patch (bytes, mute(), 0, 1));
    ASSERT_TRUE (patch (bytes, rangeEnd(), 0, 15));
    ASSERT_TRUE (patch (bytes, colour(), 1, 9));
    ASSERT_TRUE (patch (bytes, selectedTrack(), 0, 2));
    ASSERT_TRUE (patch (bytes, complexity(), 0, 75));

    setOwnBytes (*first, bytes);
    const auto edited = ownBytes (*first);
    // Values within range must come back byte for byte, so a save may neither reorder nor drop
    // elements.
    EXPECT_EQ (edited, bytes);

    auto second = create();
    ASSERT_NE (second, nullptr);
    setOwnBytes (*second, edited);
    EXPECT_EQ (ownBytes (*second), edited);
}

TEST_F (HostedState, NewerAndHostileStatesLeaveTheInstanceSound)
{
    auto instance = create();
    ASSERT_NE (instance, nullptr);
    auto bytes = ownBytes (*instance);
    ASSERT_TRUE (patch (bytes, stepActive(), 5, 1));
    setOwnBytes (*instance, bytes);
    const auto before = ownBytes (*instance);

    // A state of a newer format changes nothing.
    auto newer = before;
    // The step edit gives the newer state something that would show in the comparison if it were
    // loaded in spite of its version.
    ASSERT_TRUE (patch (newer, stepActive(), 6, 1));
    ASSERT_TRUE (patch (newer, formatVersion(), 0, 3));
    setOwnBytes (*instance, newer);
    EXPECT_EQ (ownBytes (*instance), before);

    // Out-of-range values come back in range.
    auto hostile = before;
    ASSERT_TRUE (patch (hostile, selectedTrack(), 0, 77));
    ASSERT_TRUE (patch (hostile, complexity(), 0, 250));
    ASSERT_TRUE (patch (hostile, colour(), 3, 200));
    ASSERT_TRUE (patch (hostile, rangeEnd(), 2, 99));
    setOwnBytes (*instance, hostile);
    const auto after = ownBytes (*instance);
    // Bad values are not always cut to the nearest limit: complexity 250 becomes 100 and range end
    // 99 becomes 31, but selected track 77 becomes 0 and colour 200 becomes 5, though the round
    // trip above keeps a colour of 9.
    EXPECT_EQ (valueOf (after, selectedTrack(), 0), 0);
    EXPECT_EQ (valueOf (after, complexity(), 0), 100);
    EXPECT_EQ (valueOf (after, colour(), 3), 5);
    EXPECT_EQ (valueOf (after, rangeEnd(), 2), 31);
    // Values out of range must not cost the valid ones: step 5 is still on.
    EXPECT_EQ (valueOf (after, stepActive(), 5), 1);

    // It still renders.
    instance->prepareToPlay (44100.0, 512);
    juce::AudioBuffer<float> buffer (instance->getTotalNumOutputChannels(), 512);
    juce::MidiBuffer midi;
    instance->processBlock (buffer, midi);
    instance->releaseResources();
}
