/*
 * Builds repeatable sample documents by writing nested elements through a tqk::Writer into memory.
 * makeProjectState opens the root writer and passes it to writeProjectState, which writes the root
 * values, one element per track and, when asked for, snapshot slots that each hold a full set of
 * tracks again. writeTrack fills every one of those track elements, and its seed makes the copies
 * differ. Each child writer from beginElement lives in its own scope, which ends before its parent
 * is written to again.
 */
#pragma once

// Realistic element-tree documents written with tqk::Writer: a project state
// with tracks, dice, steps, item lists, record arrays and snapshots. Shared by
// the tests, the fuzz seed generator and the benchmarks.

#include "tqkWriter.h"

#include <tuple>
#include <vector>

namespace tqksample
{

// Indexed by track number without a check, so callers must keep numTracks at 8 or below.
constexpr uint32_t trackIds[8] = { 0x5FD3B889, 0x5ED3B6F6, 0x5DD3B563, 0x5CD3B3D0,
                                   0x63D3BED5, 0x62D3BD42, 0x61D3BBAF, 0x60D3BA1C };

enum class Mode : uint8_t { steps = 0, density, pitch, volume, pan };

// Written to the document byte for byte, so the order of the members is the order of the stored
// bytes.
struct Step
{
    uint8_t active, density, pitch, flam, volume;
    int8_t pan;
    uint8_t lock, joinStart, joinEnd;
};
// Nine one-byte members leave no room for padding; a wider member would change the size of every
// stored step.
static_assert (sizeof (Step) == 9);

/** Field ids used in the record arrays below. */
inline std::vector<uint32_t> recordFieldIds()
{
    // The ids are not consecutive (0xB0 follows 0xA9), so they are looked up by position instead
    // of being counted up from the first.
    return { 0xA1, 0xA2, 0xA3, 0xA4, 0xA5, 0xA6, 0xA7, 0xA8, 0xA9, 0xB0, 0xB1 };
}

// The seed shifts the sample number and the step pattern: the live tracks use 0 and snapshot slot
// s uses s + 1.
inline void writeTrack (tqk::Writer& w, int index, int seed)
{
    w.write (0x96E382A7u, juce::String ("Factory Samples/Kicks/Kick ") + juce::String (index + seed) + ".flac");
    w.write (0x11000001u, 0.9f - 0.01f * (float) index);
    // Runs from -25 for track 0 to 24 for track 7, so both signs occur. The casts in these calls
    // choose the type that is written.
    w.write (0x11000002u, (int32_t) (index * 7 - 25));
    w.write (0x11000003u, (uint8_t) 7);
    w.write (0x11000004u, (uint16_t) (300 + index));
    w.write (0x11000005u, index % 2 == 0);
    w.write (0x11000006u, (int8_t) -3);
    w.write (0x11000007u, 0.25 * index);
    w.write (0x11000008u, juce::Range<int> (index, 31));
    w.write (0x11000009u, Mode::pitch);

    for (int s = 0; s < 32; ++s)
    {
        // With seed 0 the steps 0, 3, 6 up to 30 are active; with seed 1 it is 2, 5, 8 up to 29.
        // Pan runs from -16 to 15, and each step is joined only to itself.
        Step step { (uint8_t) ((s + seed) % 3 == 0), 100, (uint8_t) (60 + s % 5), 0, 100, (int8_t) (s - 16), 0,
                    (uint8_t) s, (uint8_t) s };
        w.writeRaw (0x22000000u + (uint32_t) s, step);
    }

    {
        auto dice = w.beginElement (0x33000001u);
        dice.write (0x33000002u, (uint8_t) 3);
        dice.write (0x33000003u, juce::Range<int> (36, 72));
        dice.writeRaw (0x33000004u, std::array<uint8_t, 8> { 1, 2, 3, 4, 5, 6, 7, 8 });
        {
            auto lanes = dice.beginElement (0x33000005u);
            for (uint32_t l = 0; l < 6; ++l)
                lanes.write (0x33000010u + l, l % 2 == 1);
        }
    }

    // Four records of nine fields with distinct values: record 2, field 5 holds 25. The last two
    // ids of recordFieldIds stay unused.
    w.writeArray (0x44000001u, 4, [] (size_t r, tqk::RecordWriter& record)
    {
        auto ids = recordFieldIds();
        for (size_t f = 0; f < 9; ++f)
            record.write (ids[f], (uint8_t) (r * 10 + f));
    });
}

inline void writeProjectState (tqk::Writer& root, int numTracks, int numSnapshots)
{
    root.writeRaw (0x55000001u, std::array<uint8_t, 3> { 3, 17, 255 });
    root.write (0x55000002u, (uint8_t) 2);
    root.write (0xB07E25AAu, true);
    root.write (0x55000003u, std::vector<juce::String> { "House", "Techno", "Breakbeat" });

    for (int t = 0; t < numTracks; ++t)
    {
        auto track = root.beginElement (trackIds[t]);
        writeTrack (track, t, 0);
    }

    {
        auto perf = root.beginElement (0xAECE8CA5u);
        perf.writeList (0x66000001u, [] (size_t i) { return std::make_tuple ((uint8_t) i, (uint8_t) (i + 36)); }, 4);
        perf.writeList (0x66000002u, [] (size_t i) { return std::make_tuple (juce::String ("MIDI Out ") + juce::String ((int) i), (uint8_t) (i + 1)); }, 8);

        int n = 0;
        // This form fills the item in place. n is raised before the test, so the calls return
        // true, true and false as second value, with 0, 300 and 600 as first fields.
        perf.writeList<std::tuple<uint16_t, uint8_t, bool, bool>> (0x66000003u, [&n] (auto& item)
        {
            item = std::make_tuple ((uint16_t) (n * 300), (uint8_t) n, n % 2 == 0, true);
            ++n;
            return std::make_pair (true, n < 3);
        });
        perf.writeList (0x66000004u, [] (size_t i) { return std::make_tuple (i % 2 == 0, (uint32_t) (i * 1000)); }, 2);
    }

    // With no snapshots the container element is left out entirely, not written empty.
    if (numSnapshots > 0)
    {
        auto snapshots = root.beginElement (0x1D7560DAu);

        for (int s = 0; s < numSnapshots; ++s)
        {
            auto slot = snapshots.beginElement (0x77000000u + (uint32_t) s);
            for (int t = 0; t < numTracks; ++t)
            {
                auto track = slot.beginElement (trackIds[t]);
                // The step pattern repeats every three seeds, so slot 2 (seed 3) has the live
                // steps again and differs only in the sample name.
                writeTrack (track, t, s + 1);
            }
        }
    }

    root.write (0x55000004u, 0.9f);
    root.write (0x55000005u, (int32_t) 40);
    root.write (0xA42B8D60u, juce::String ("FEmpty"));
    root.writeAt ({ 0x667ABD64u, 0x88000001u }, juce::String ("learn"));
    root.write (0x55000006u, juce::String ("Tactera 4"));
    root.write (0x55000007u, (uint8_t) 2);
    root.write (0x55000008u, (int32_t) 0x40009);
}

/** The bytes of a project-state document. */
inline juce::MemoryBlock makeProjectState (int numTracks = 8, int numSnapshots = 24)
{
    juce::MemoryOutputStream out;
    {
        // The inner scope destroys the writer before the bytes are taken, so anything it still
        // writes on closing is included.
        tqk::Writer root (out);
        writeProjectState (root, numTracks, numSnapshots);
    }
    return out.getMemoryBlock();
}

} // namespace tqksample
