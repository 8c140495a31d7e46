#pragma once

#include "TQDice.h"
#include "tqkReader.h"
#include "tqkWriter.h"

#include <array>

/** The dice settings of one track as stored inside the track's element: written from a
    dice, read into a checked copy, then applied through the dice's setters. */
class TQDiceState
{
public:
    /** Every value already brought into its valid range. */
    struct Data
    {
        std::array<bool, TQDice::numLanes> locks {};
        std::uint8_t scaleRoot = 0;
        std::uint16_t scaleId = 1;
        std::array<bool, TQDice::numLanes> fixedActive {};
        std::array<std::int32_t, TQDice::numLanes> fixedValues {};
        bool fixedPitchRangeActive = false;
        juce::Range<int> fixedPitchRange { 52, 67 };
    };

    /** Writes the dice's elements into the writer's open container. */
    static void save (const TQDice& dice, tqk::Writer& writer);

    /** Reads the container the reader is on; missing elements take their defaults.
        Throws the reader's exceptions for damaged elements. */
    static Data read (tqk::Reader& reader, std::uint8_t trackIndex);

    /** Applies checked settings; the pitch flag and value only while output notes are not
        locked. */
    static void apply (TQDice& dice, const Data& data, bool lockMidiOutputNotes);

    /** Brings a fixed value into the range of its lane. */
    static std::int32_t limitFixedValue (TQSequencerMode lane, std::int32_t value) noexcept;

    enum Ids : std::uint32_t
    {
        lockStepsId = 0xf91d85e9, lockDensityId = 0x06004226, lockPitchId = 0x15e06e80,
        lockVolumeId = 0xc1c42804, lockPanId = 0x7bc69121,
        scaleRootId = 0x29944119, scaleIdId = 0x4af0c580,
        fixedStepsActiveId = 0x13efcd6f, fixedDensityActiveId = 0x16a3e984, fixedPitchActiveId = 0x4f921256,
        fixedVolumeActiveId = 0x139244b2, fixedPanActiveId = 0xa039d4df,
        fixedStepsId = 0x00121325, fixedDensityId = 0x9c2d8882, fixedPitchId = 0x9e476814,
        fixedVolumeId = 0xd58eee98, fixedPanId = 0x88899395,
        fixedPitchRangeActiveId = 0x7ff1e614, fixedPitchRangeId = 0xd75c6752
    };
};
