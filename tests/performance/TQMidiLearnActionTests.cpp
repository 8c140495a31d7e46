#include "TQMidiLearnAction.h"
#include "TQMidiLearnManager.h"

#include <gtest/gtest.h>

#include <set>

namespace
{
using Id = TQMidiLearnActionId;

// Every number that the action ids may take, with room above the last group.
constexpr int idRange = 1024;
}

TEST (TQMidiLearnAction, EveryActionHasANameAndExactlyOneSlot)
{
    std::set<int> named;

    for (int v = 0; v < idRange; ++v)
    {
        const auto id = static_cast<Id> (v);
        const char* name = TQMidiLearn::nameOf (id);

        if (name == nullptr)
        {
            EXPECT_EQ (TQMidiLearn::findMidiLearnSlot (v), -1) << v;
            continue;
        }

        named.insert (v);
        EXPECT_STRNE (name, "") << v;

        const auto slot = TQMidiLearn::findMidiLearnSlot (id);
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
        EXPECT_TRUE (slotted.insert ((int) action.id).second) << "action " << (int) action.id << " has two slots";
    }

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

    EXPECT_EQ (found, expected);
}
