#pragma once

#include "TQStateRecord.h"
#include "TQTrackStateValues.h"
#include "tqkReader.h"
#include "tqkWriter.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

/** The snapshot bank inside its container of a stored state: 24 slot elements, each with its
    saved, locked and valid flags and, for a slot that holds a state, the master volume, the
    solo and cue flags and the eight tracks' snapshot values. Works on values only: the
    caller copies the bank out before writing and installs what was read. */
class TQSnapshotState
{
public:
    static constexpr int numSlots = 24;

    /** The three flags of a slot as they are stored. */
    struct SlotFlags
    {
        bool saved = false, locked = false, valid = false;
    };

    /** Writes every slot's flags, and the record of each slot whose valid flag is set: filled
        holds those records, in the order of their slots. */
    static void write (tqk::Writer& writer, const std::array<SlotFlags, numSlots>& flags,
                       const std::vector<TQStateRecord>& filled);

    /** The slots of a stored bank, read and checked: every value in its range; a damaged
        slot is marked failed. */
    struct StoredBank
    {
        /** One slot as read. The tracks' values are held only for a filled slot, so an
            empty slot costs neither reading nor installing. */
        struct Slot
        {
            bool saved = false;
            bool locked = false;
            bool valid = false;
            float masterVolume = 0.9f;
            std::array<bool, 8> cueFlags {};
            std::array<bool, 9> soloFlags {};
            std::unique_ptr<std::array<TQTrackStateValues, 8>> tracks;   // set when valid
        };

        std::array<Slot, numSlots> slots;
        std::array<bool, numSlots> failed {};
        std::array<bool, numSlots> flagsRead {};   // of a failed slot: its three flags were read
    };

    /** Reads only; a slot that is missing or damaged is marked failed, the others are read. */
    static std::unique_ptr<StoredBank> read (tqk::Reader& reader);
};
