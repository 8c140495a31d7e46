/*
 * Checks that the tables of learnable MIDI actions agree with each other: ids, names, mapping
 * slots and the thread an action runs on. The lookups are used in both directions, from id to name
 * and slot and from slot back to id, so a change in one table that is not made in the others fails
 * here. Slot numbers are pinned as well as ids, because a slot is a position in the table and need
 * not follow the order of the ids.
 */
#include "TQMidiLearnAction.h"
#include "TQMidiLearnManager.h"

#include <gtest/gtest.h>

#include <set>

// Every table is a compile-time constant, so none can be read before it is built.
static_assert ((int) TQMidiLearn::midiLearnActions[116].id == 11 && TQMidiLearn::midiLearnActions[98].name == TQMidiLearn::volumeMasterActionName);
static_assert (TQMidiLearn::laneActionNames[1].bypass == TQMidiLearn::densityBypassActionName);
// The last slot of the table. As a static_assert this also needs the lookup to be usable at
// compile time.
static_assert (TQMidiLearn::findMidiLearnSlot (209) == 118);

namespace
{
using Id = TQMidiLearnActionId;

// Every number that the action ids may take, with room above the last group.
constexpr int idRange = 1024;
}

TEST (TQMidiLearnAction, EveryActionHasANameAndExactlyOneSlot)
{
    std::set<int> named;

    // Walks the whole id range rather than the table, so that an action with a name but no slot is
    // found too.
    for (int v = 0; v < idRange; ++v)
    {
        const auto id = static_cast<Id> (v);
        const char* name = TQMidiLearn::nameOf (id);

        if (name == nullptr)
        {
            // A number without a name must have no slot either; 12, between the actions 11 and 20,
            // is such a gap.
            EXPECT_EQ (TQMidiLearn::findMidiLearnSlot (v), -1) << v;
            continue;
        }

        named.insert (v);
        EXPECT_STRNE (name, "") << v;

        const auto slot = TQMidiLearn::findMidiLearnSlot (id);
        // An assertion that ends the test, because a slot of -1 cast to size_t would index far
        // outside the table below.
        ASSERT_GE (slot, 0) << "action " << v << " (" << name << ") has no mapping slot";
        EXPECT_EQ (TQMidiLearn::midiLearnActions[(size_t) slot].id, id) << v;
        EXPECT_STREQ (TQMidiLearn::midiLearnActions[(size_t) slot].name, name) << v;
    }

    // Each slot is a named action, and no action has two slots.
    std::set<int> slotted;

    for (const auto& action : TQMidiLearn::midiLearnActions)
    {
        ASSERT_NE (action.name, nullptr) << (int) action.id;
        EXPECT_STREQ (action.name, TQMidiLearn::nameOf (action.id)) << (int) action.id;
        // insert() returns false in second when the id is already in the set, which is how a
        // duplicate slot shows.
        EXPECT_TRUE (slotted.insert ((int) action.id).second) << "action " << (int) action.id << " has two slots";
    }

    // Comparing the sets covers both directions: an unnamed slot and a slotless action each make
    // them differ. An id of 1024 or more would also fail here, since the first loop never reaches
    // it.
    EXPECT_EQ (slotted, named);
    EXPECT_EQ ((int) named.size(), TQMidiLearnManager::numSlots);
}

TEST (TQMidiLearnAction, TheActionsThatRunOnTheMessageThread)
{
    // Rolls, resets and erases, a folder listing, a step-wise transposition, the snapshot bank
    // and the presets; every other action runs where its message arrived.
    const std::set<int> expected { 3, 30, 40, 50, 60, 70, 32, 42, 52, 62, 72, 201, 208, 209,
                                   340, 341, 342, 343, 344, 345, 346, 347, 802, 803, 900, 901 };
    std::set<int> found;

    for (const auto& action : TQMidiLearn::midiLearnActions)
        if (TQMidiLearn::runsOnMessageThread (action.id))
            found.insert ((int) action.id);

    // Equality fails for an action missing from the list as well as for one too many, so moving an
    // action to another thread means changing the list above.
    EXPECT_EQ (found, expected);
}

TEST (TQMidiLearnAction, TheActionsThatRunInTheRender)
{
    // The mixer's switches and faders of one track, none of those the message thread takes.
    std::set<int> expected;

    // Four groups of eight consecutive ids, 310 to 317 up to 610 to 617, which makes 32 actions.
    for (int first : { 310, 320, 600, 610 })
        for (int i = 0; i < 8; ++i)
            expected.insert (first + i);

    std::set<int> found;

    for (const auto& action : TQMidiLearn::midiLearnActions)
    {
        if (TQMidiLearn::runsInRender (action.id))
        {
            found.insert ((int) action.id);
            EXPECT_FALSE (TQMidiLearn::runsOnMessageThread (action.id)) << action.name;
        }
    }

    EXPECT_EQ (found, expected);
}

namespace
{
juce::String str (const char* text) { return juce::String (text); }
}

TEST (TQConstantsTables, MidiLearnActionsInSlotOrder)
{
    // Must hold before the samples below are looked up, as they index up to slot 118.
    ASSERT_EQ (TQMidiLearn::midiLearnActions.size(), 119u);

    struct Slot { int slot; int id; const char* name; };
    // Samples around the places where the ids jump: slot 10 holds id 10, but slot 11 holds id 20.
    // Slots 116 to 118 hold ids lower than those before them. The blank at the end of "Volume
    // Master " is part of the name and is compared.
    const Slot slots[] = {
        { 0, 0, "Global Dice" },       { 10, 10, "Reset Lock" },      { 11, 20, "Steps Editor" },
        { 14, 23, "Flam Editor" },     { 16, 25, "Pan Editor" },      { 17, 30, "Steps Dice" },
        { 31, 72, "Pan Reset" },       { 32, 200, "Select All Tracks" }, { 39, 207, "Shuffle" },
        { 40, 290, "First Step" },     { 41, 291, "Last Step" },      { 42, 300, "Select Track 1" },
        { 60, 322, "Track Mute 3" },   { 73, 337, "Lock Track 8" },   { 97, 617, "Volume Track 8" },
        { 98, 620, "Volume Master " }, { 99, 630, "Reset Mixer" },    { 107, 707, "Filter Type HP" },
        { 113, 805, "Performance Quantization" }, { 115, 901, "Previous Preset" },
        { 116, 11, "Complexity" },     { 117, 208, "Transpose Pitch Down" }, { 118, 209, "Transpose Pitch Up" },
    };

    for (const auto& s : slots)
    {
        EXPECT_EQ ((int) TQMidiLearn::midiLearnActions[(size_t) s.slot].id, s.id) << s.slot;
        EXPECT_STREQ (TQMidiLearn::midiLearnActions[(size_t) s.slot].name, s.name) << s.slot;
    }

    std::set<int> ids;
    for (const auto& action : TQMidiLearn::midiLearnActions)
        ids.insert ((int) action.id);
    EXPECT_EQ (ids.size(), 119u);

    EXPECT_EQ (TQMidiLearn::findMidiLearnSlot (11), 116);
    EXPECT_EQ (TQMidiLearn::findMidiLearnSlot (322), 60);
    EXPECT_EQ (TQMidiLearn::findMidiLearnSlot (12), -1);

    // Every numbered name is its prefix, one blank and the track number.
    const std::pair<int, const char*> blocks[] = {
        { 42, TQMidiLearn::selectTrackActionPrefix }, { 50, TQMidiLearn::trackSoloActionPrefix }, { 58, TQMidiLearn::trackMuteActionPrefix },
        { 66, TQMidiLearn::lockTrackActionPrefix },   { 74, TQMidiLearn::eraseTrackActionPrefix }, { 82, TQMidiLearn::panTrackActionPrefix },
        { 90, TQMidiLearn::volumeTrackActionPrefix },
    };

    // Slots count from 0 and track numbers from 1: slot 58 + 2 = 60 must be named "Track Mute 3".
    // The seven blocks follow each other without a gap from slot 42 to 97.
    for (const auto& [first, prefix] : blocks)
        for (int t = 0; t < 8; ++t)
            EXPECT_EQ (str (TQMidiLearn::midiLearnActions[(size_t) (first + t)].name), TQMidiLearn::trackActionName (prefix, t + 1));
}
