// Writing and reading a document the size of a full project state (eight
// tracks with steps, dice and settings, 24 snapshots) through the writer, the
// cached reader and the in-memory element tree, beside a plain copy of the
// same bytes. Each reports bytes per second of the document.

#include "TqkSampleDocuments.h"

#include "tqkElementTree.h"
#include "tqkReader.h"

#include <benchmark/benchmark.h>

namespace
{
    const juce::MemoryBlock& projectState()
    {
        // Built on the first call and kept until the program ends. The benchmarks call this before
        // their loops, so building it is not timed.
        static const auto doc = tqksample::makeProjectState (8, 24);
        return doc;
    }

    // Adds something from each value into one sum, which the caller hands to DoNotOptimize, so the
    // compiler can't drop the reads. A missing field adds its default, here zero or an empty value
    // for most.
    int64_t readTrack (tqk::Reader& track)
    {
        int64_t sum = 0;
        sum += track.readOr<juce::String> (0x96E382A7u, {}).length();
        // Scaled before the cast, so that a fraction still counts: 0.75 adds 75 instead of 0.
        sum += (int64_t) (track.readOr (0x11000001u, 0.0f) * 100.0f);
        // The type of the default picks the type that is read, hence the casts on the plain zeros.
        sum += track.readOr (0x11000002u, (int32_t) 0);
        sum += track.readOr (0x11000003u, (uint8_t) 0);
        sum += track.readOr (0x11000004u, (uint16_t) 0);
        sum += track.readOr (0x11000005u, false) ? 1 : 0;
        sum += track.readOr (0x11000006u, (int8_t) 0);
        sum += (int64_t) track.readOr (0x11000007u, 0.0);
        sum += track.readOr (0x11000008u, juce::Range<int>()).getLength();
        sum += (int64_t) track.readOr (0x11000009u, tqksample::Mode::steps);

        for (uint32_t s = 0; s < 32; ++s)
        {
            // Zeroed first, so a step that is absent from the document adds nothing.
            tqksample::Step step {};
            track.readRawIfPresent (0x22000000u + s, step);
            sum += step.active + step.pitch;
        }

        // Each level is entered only if it is found: without the dice child, its lanes are skipped
        // too.
        if (auto dice = track.findChild (0x33000001u))
        {
            sum += dice->readOr (0x33000002u, (uint8_t) 0);
            sum += dice->readOr (0x33000003u, juce::Range<int>()).getStart();
            if (auto lanes = dice->findChild (0x33000005u))
                for (uint32_t l = 0; l < 6; ++l)
                    sum += lanes->readOr (0x33000010u + l, false) ? 1 : 0;
        }

        auto ids = tqksample::recordFieldIds();
        // The callback runs per record and reads nine fields by id, with 0 for one that is
        // missing.
        track.readArray (0x44000001u, [&] (size_t, tqk::RecordReader& record)
        {
            for (size_t f = 0; f < 9; ++f)
                sum += record.readOr<uint8_t> (ids[f], 0);
        });

        return sum;
    }

    int64_t readProjectState (tqk::Reader& root)
    {
        int64_t sum = 0;

        for (auto id : tqksample::trackIds)
            if (auto track = root.findChild (id))
                sum += readTrack (*track);

        if (auto perf = root.findChild (0xAECE8CA5u))
        {
            // Only the second element of each item is summed; in the list after this one it
            // follows a string.
            perf->readList<std::tuple<uint8_t, uint8_t>> (0x66000001u, [&] (size_t, const auto& item) { sum += std::get<1> (item); });
            perf->readList<std::tuple<juce::String, uint8_t>> (0x66000002u, [&] (size_t, const auto& item) { sum += std::get<1> (item); });
        }

        // With eight tracks in each of the 24 slots this is 192 more calls of readTrack, so the
        // snapshots make up most of the work.
        if (auto snapshots = root.findChild (0x1D7560DAu))
            for (uint32_t s = 0; s < 24; ++s)
                if (auto slot = snapshots->findChild (0x77000000u + s))
                    for (auto id : tqksample::trackIds)
                        if (auto track = slot->findChild (id))
                            sum += readTrack (*track);

        sum += (int64_t) root.readOr (0x55000004u, 0.0f);
        sum += root.readOr (0x55000005u, (int32_t) 0);
        sum += root.readOr<juce::String> (0xA42B8D60u, {}).length();
        return sum;
    }
}

static void BM_PlainCopy (benchmark::State& state)
{
    auto& doc = projectState();
    std::vector<char> target (doc.getSize());

    for (auto _ : state)
    {
        std::memcpy (target.data(), doc.getData(), doc.getSize());
        benchmark::DoNotOptimize (target.data());
        // Makes the compiler treat the copied bytes as observed, so it can't leave the memcpy out.
        benchmark::ClobberMemory();
    }

    state.SetBytesProcessed ((int64_t) state.iterations() * (int64_t) doc.getSize());
}
BENCHMARK (BM_PlainCopy);

static void BM_WriteProjectState (benchmark::State& state)
{
    juce::MemoryOutputStream out (projectState().getSize() + 1024);

    for (auto _ : state)
    {
        out.reset();
        {
            // The inner scope destroys the writer before the stream's data is looked at, and keeps
            // that destruction within the timed part.
            tqk::Writer root (out);
            tqksample::writeProjectState (root, 8, 24);
        }
        benchmark::DoNotOptimize (out.getData());
    }

    state.SetBytesProcessed ((int64_t) state.iterations() * (int64_t) projectState().getSize());
}
BENCHMARK (BM_WriteProjectState);

static void BM_ReadProjectStateCached (benchmark::State& state)
{
    auto& doc = projectState();

    for (auto _ : state)
    {
        juce::MemoryInputStream in (doc, false);
        // A new reader for each iteration, so nothing cached by the previous one speeds up the
        // next.
        tqk::Reader root (in);
        benchmark::DoNotOptimize (readProjectState (root));
    }

    state.SetBytesProcessed ((int64_t) state.iterations() * (int64_t) doc.getSize());
}
BENCHMARK (BM_ReadProjectStateCached);

static void BM_ElementTreeRoundTrip (benchmark::State& state)
{
    auto& doc = projectState();
    juce::MemoryOutputStream out (doc.getSize() + 1024);

    for (auto _ : state)
    {
        juce::MemoryInputStream in (doc, false);
        tqk::SerializationV2Detail::ElementTree tree (in);
        // Changes one string in the fourth track, the same field readTrack reads first, so the
        // round trip includes an edit and not just a copy.
        tree.child (tqksample::trackIds[3]).replace (0x96E382A7u, juce::String ("Imported Samples/Pack/Kick.flac"));
        out.reset();
        tree.writeDocument (out);
        benchmark::DoNotOptimize (out.getData());
    }

    // The document's size is counted once for parsing, editing and writing together, so this rate
    // stands against reading and writing combined, not against either alone.
    state.SetBytesProcessed ((int64_t) state.iterations() * (int64_t) doc.getSize());
}
BENCHMARK (BM_ElementTreeRoundTrip);
