/*
 * Writes and reads the 24 slots of the snapshot bank as one container element per slot. Writing
 * walks the slots in order and takes the next record from the caller's list whenever a slot is
 * valid. Reading tries a byte comparison with a known empty slot first and parses the container
 * only when that does not match, so a mostly empty bank loads cheaply. Each slot is read under its
 * own exception handler, and the outcome is recorded in the returned bank's failed and flagsRead
 * arrays, so one bad slot does not stop the rest.
 */
#include "TQSnapshotState.h"

#include "TQTrackState.h"

#include <cmath>
#include <cstring>

namespace
{
    // The position in this table is the slot number for both writing and reading, so reordering
    // entries would move stored snapshots to other slots.
    constexpr std::array<std::uint32_t, TQSnapshotState::numSlots> slotIds
    {
        0xFC271057, 0xFB270EC4, 0xFE27137D, 0xFD2711EA, 0xF8270A0B, 0xF7270878,
        0xFA270D31, 0xF9270B9E, 0xF42703BF, 0xF327022C, 0x527C8A1C, 0x537C8BAF,
        0x547C8D42, 0x557C8ED5, 0x4E7C83D0, 0x4F7C8563, 0x507C86F6, 0x517C8889,
        0x5A7C96B4, 0x5B7C9847, 0x64836237, 0x638360A4, 0x6683655D, 0x658363CA
    };

    enum SlotIds : std::uint32_t
    {
        savedId = 0x60785EF2, lockedId = 0xEF0D7842, validId = 0x5FC26BFD,
        slotMasterVolumeId = 0xE35D330D, soloFlagsId = 0xCADED925, cueFlagsId = 0x048C2E33
    };

    double limitDouble (double x, double lo, double hi, double fallback) noexcept
    {
        // The finite test comes first because a NaN has no place in a range and clamping could not
        // repair it. With limits 0 to 1 and fallback 0.9, 1.7 becomes 1.0 while NaN or infinity
        // becomes 0.9.
        return std::isfinite (x) ? juce::jlimit (lo, hi, x) : fallback;
    }

    /** The bytes of an empty slot's container as TQSnapshotState::write lays it out: its
        saved and locked flags, then its valid flag false. Worked out from the writer itself:
        what differs between the two flags false and both true are their value bytes. */
    struct EmptySlotLayout
    {
        EmptySlotLayout()
        {
            const auto a = write (false, false), b = write (true, true);

            // Each early return leaves size at 0, which makes matches() refuse everything, so the
            // slots are then parsed in full.
            if (a.getSize() != b.getSize() || a.getSize() > sizeof (image))
                return;

            std::vector<size_t> differences;

            for (size_t i = 0; i < a.getSize(); ++i)
                if (a[i] != b[i])
                    differences.push_back (i);

            // Exactly two differing bytes are needed, one per flag; otherwise their places could
            // not be told apart from the rest of the layout.
            if (differences.size() != 2)
                return;

            std::memcpy (image, a.getData(), a.getSize());
            // The flags are written saved first, then locked, so the lower offset belongs to
            // saved. Changing the order in write() would swap them here.
            savedAt = differences[0];
            lockedAt = differences[1];
            size = a.getSize();
        }

        /** True for the bytes of exactly this layout, with any saved and locked bytes. */
        bool matches (const std::uint8_t* bytes, size_t length) const noexcept
        {
            if (size == 0 || length != size)
                return false;

            for (size_t i = 0; i < size; ++i)
                if (bytes[i] != image[i] && i != savedAt && i != lockedAt)
                    return false;

            return true;
        }

        static juce::MemoryBlock write (bool saved, bool locked)
        {
            juce::MemoryOutputStream out;
            {
                // The inner scope destroys the writer before the stream's bytes are read back.
                tqk::Writer w (out);
                auto element = w.beginElement (slotIds[0]);
                element.write (savedId, saved);
                element.write (lockedId, locked);
                element.write (validId, false);
                element.endElement();
                w.finish();
            }

            // The input stream refers to the output's memory without copying it, so the result is
            // copied into a block of its own before both go away.
            juce::MemoryInputStream in (out.getData(), out.getDataSize(), false);
            tqk::Reader reader (in);
            size_t numBytes = 0;

            if (const auto* bytes = reader.findContainerBytes (slotIds[0], numBytes))
                return juce::MemoryBlock (bytes, numBytes);

            return {};
        }

        std::uint8_t image[64] {};
        size_t size = 0, savedAt = 0, lockedAt = 0;
    };
}

//==============================================================================
void TQSnapshotState::write (tqk::Writer& writer, const std::array<SlotFlags, numSlots>& flags,
                             const std::vector<TQStateRecord>& filled)
{
    size_t next = 0;

    for (size_t slot = 0; slot < (size_t) numSlots; ++slot)
    {
        auto element = writer.beginElement (slotIds[slot]);
        element.write (savedId, flags[slot].saved);
        element.write (lockedId, flags[slot].locked);
        element.write (validId, flags[slot].valid);

        if (flags[slot].valid)
        {
            // Only valid slots advance next: with slots 2 and 5 valid they take filled[0] and
            // filled[1]. The list must hold at least one record per valid flag, as the index is
            // not checked.
            const auto& r = filled[next++];
            element.write (slotMasterVolumeId, r.masterVolume);
            element.writeRaw (soloFlagsId, r.soloFlags);
            element.writeRaw (cueFlagsId, r.cueFlags);

            for (size_t t = 0; t < r.tracks.size(); ++t)
            {
                auto track = element.beginElement (TQTrackState::trackElementIds[t]);
                TQTrackState::writeSnapshot (track, r.tracks[t]);
                track.endElement();
            }
        }

        element.endElement();
    }
}

std::unique_ptr<TQSnapshotState::StoredBank> TQSnapshotState::read (tqk::Reader& reader)
{
    // Built once, on the first call, and shared by later ones.
    static const EmptySlotLayout emptySlot;
    auto stored = std::make_unique<StoredBank>();

    for (size_t slot = 0; slot < (size_t) numSlots; ++slot)
    {
        auto& r = stored->slots[slot];

        try
        {
            // An empty slot as this program writes it is read straight from its bytes.
            size_t numBytes = 0;

            if (const auto* bytes = reader.findContainerBytes (slotIds[slot], numBytes); bytes != nullptr && emptySlot.matches (bytes, numBytes))
            {
                // Any non-zero byte counts as set. The slot's other members keep their defaults,
                // with tracks null.
                r.saved = bytes[emptySlot.savedAt] != 0;
                r.locked = bytes[emptySlot.lockedAt] != 0;
                r.valid = false;
                stored->flagsRead[slot] = true;
                continue;
            }

            auto element = reader.openContainer (slotIds[slot]);
            r.saved = element.readOr (savedId, false);
            r.locked = element.readOr (lockedId, false);
            const bool valid = element.readOr (validId, false);
            r.valid = valid;
            // Marked before the larger values are read, so a failure further down still tells the
            // caller that the three flags are usable.
            stored->flagsRead[slot] = true;

            if (valid)
            {
                // Zero-filled beforehand, so flags that are not read stay off.
                std::array<std::uint8_t, 9> solo {};
                std::array<std::uint8_t, 8> cue {};
                element.readRawIfPresent (soloFlagsId, solo);
                element.readRawIfPresent (cueFlagsId, cue);

                for (size_t k = 0; k < solo.size(); ++k) r.soloFlags[k] = solo[k] != 0;
                for (size_t k = 0; k < cue.size(); ++k)  r.cueFlags[k] = cue[k] != 0;

                r.masterVolume = (float) limitDouble (element.readOr (slotMasterVolumeId, 0.9f), 0.0, 1.0, 0.9);
                r.tracks = std::make_unique<std::array<TQTrackStateValues, 8>>();
                auto& tracks = *r.tracks;

                for (size_t t = 0; t < tracks.size(); ++t)
                {
                    auto track = element.openContainer (TQTrackState::trackElementIds[t]);
                    TQTrackState::readSnapshot (track, tracks[t]);
                }

                r.valid = true;
            }
        }
        catch (const std::exception&)
        {
            // The slot keeps whatever was read before the exception: valid may be true while
            // tracks is null or partly filled, so failed must be checked before tracks is used.
            stored->failed[slot] = true;
        }
    }

    return stored;
}
