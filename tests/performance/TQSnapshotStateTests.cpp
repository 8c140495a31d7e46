/*
 * Checks the stored form of a snapshot bank by writing it to memory and reading it back, without a
 * processor or a rig. The two helpers wrap the bank in one container element, whose id must be the
 * same on both sides. The first test compares flags and chosen record fields after a round trip,
 * and the second reads a bank element with nothing in it.
 */
#include "TQSnapshotState.h"

#include <gtest/gtest.h>

namespace
{
// Records carry no slot number here, so filled must hold one for each valid slot, in ascending
// slot order.
juce::MemoryBlock writeBank (const std::array<TQSnapshotState::SlotFlags, TQSnapshotState::numSlots>& flags,
                             const std::vector<TQStateRecord>& filled)
{
    juce::MemoryBlock block;
    juce::MemoryOutputStream out (block, false);
    tqk::Writer writer (out);
    auto bank = writer.beginElement (0x1D7560DA);
    TQSnapshotState::write (bank, flags, filled);
    bank.endElement();
    writer.finish();
    return block;
}

std::unique_ptr<TQSnapshotState::StoredBank> readBank (const juce::MemoryBlock& block)
{
    // Passing false makes the stream read the block in place, so the block must outlive the
    // reading.
    juce::MemoryInputStream in (block, false);
    tqk::Reader reader (in);
    auto bank = reader.openContainer (0x1D7560DA);
    return TQSnapshotState::read (bank);
}
} // namespace

// The bank's stored form works on values alone: the flags of every slot and the records of the
// filled ones, in the order of their slots, read back as they were written.
TEST (TQSnapshotState, ValuesReadBackAsTheyWereWritten)
{
    std::array<TQSnapshotState::SlotFlags, TQSnapshotState::numSlots> flags {};
    // Slot 0 has a flag set but is not valid, so it takes no record: filled[0] belongs to slot 5
    // and filled[1] to slot 23.
    flags[0] = { true, false, false };
    flags[5] = { false, true, true };
    flags[23] = { true, true, true };

    std::vector<TQStateRecord> filled (2);
    filled[0].masterVolume = 0.25f;
    filled[0].soloFlags[3] = true;
    filled[0].cueFlags[7] = true;
    filled[0].tracks[2].steps[4].active = true;
    filled[0].tracks[2].steps[4].pitch = 72;
    filled[0].tracks[2].pan = -20;
    filled[1].masterVolume = 1.0f;
    filled[1].tracks[7].rangeStart = 3;
    filled[1].tracks[7].rangeEnd = 12;
    filled[1].tracks[7].mute = true;

    // The temporary block lives until the end of this full expression, long enough for readBank to
    // finish with it.
    const auto stored = readBank (writeBank (flags, filled));
    ASSERT_NE (stored, nullptr);

    for (size_t slot = 0; slot < (size_t) TQSnapshotState::numSlots; ++slot)
    {
        SCOPED_TRACE (slot);
        const auto& s = stored->slots[slot];
        EXPECT_FALSE (stored->failed[slot]);
        EXPECT_EQ (s.saved, flags[slot].saved);
        EXPECT_EQ (s.locked, flags[slot].locked);
        EXPECT_EQ (s.valid, flags[slot].valid);
        // Tracks must exist for exactly the valid slots; slot 0 comes back with its flags but a
        // null pointer.
        EXPECT_EQ (s.tracks != nullptr, flags[slot].valid);
    }

    const auto& first = stored->slots[5];
    ASSERT_NE (first.tracks, nullptr);
    EXPECT_EQ (first.masterVolume, 0.25f);
    EXPECT_EQ (first.soloFlags, filled[0].soloFlags);
    EXPECT_EQ (first.cueFlags, filled[0].cueFlags);
    EXPECT_TRUE ((*first.tracks)[2].steps[4].active);
    EXPECT_EQ ((*first.tracks)[2].steps[4].pitch, 72);
    EXPECT_EQ ((*first.tracks)[2].pan, -20);

    const auto& last = stored->slots[23];
    ASSERT_NE (last.tracks, nullptr);
    EXPECT_EQ (last.masterVolume, 1.0f);
    EXPECT_EQ ((*last.tracks)[7].rangeStart, 3);
    EXPECT_EQ ((*last.tracks)[7].rangeEnd, 12);
    EXPECT_TRUE ((*last.tracks)[7].mute);
}

// A slot that the bank lacks, or whose element is damaged, is marked failed; the others are read.
TEST (TQSnapshotState, AMissingSlotIsMarkedFailed)
{
    juce::MemoryBlock block;
    {
        // The inner scope ends the stream before the block is read, as its destructor trims the
        // block to the bytes written.
        juce::MemoryOutputStream out (block, false);
        tqk::Writer writer (out);
        auto bank = writer.beginElement (0x1D7560DA);
        bank.endElement();
        writer.finish();
    }

    const auto stored = readBank (block);
    // An empty bank still yields a result; the failure is reported slot by slot, not by a null
    // pointer.
    ASSERT_NE (stored, nullptr);

    for (size_t slot = 0; slot < (size_t) TQSnapshotState::numSlots; ++slot)
    {
        EXPECT_TRUE (stored->failed[slot]);
        EXPECT_FALSE (stored->flagsRead[slot]);
    }
}
