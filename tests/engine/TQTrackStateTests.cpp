#include "TQPaths.h"
#include "TQTrackState.h"
#include "TQTrackStateValues.h"

#include <gtest/gtest.h>

namespace
{
/** Sets the library root for one test and puts the old one back. */
struct LibraryRoot
{
    explicit LibraryRoot (const juce::File& root) : old (TQPaths::instance().getLibraryRoot())
    {
        TQPaths::instance().setLibraryRoot (root);
    }

    ~LibraryRoot() { TQPaths::instance().setLibraryRoot (old); }

    const juce::File old;
};
} // namespace

// The stored form is worked out from the text; it must be what juce::File says of the same
// paths for a root that is a folder.
TEST (TrackState, StoredSamplePathsMatchTheFileRules)
{
    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("tq-library");
    folder.createDirectory();
    const LibraryRoot root (folder);
    const auto base = folder.getFullPathName();

    const juce::String paths[]
    {
        base + "/Kicks/Kick 1.wav",
        base + "/a.wav",
        base + "/Deep/er/still/x.flac",
        base + "2/Kicks/Kick 1.wav",        // a sibling whose name starts like the root
        base,                               // the root itself
        folder.getParentDirectory().getFullPathName() + "/other.wav",
        "/x.wav",
        base + "//Kicks//Kick.wav",         // normalised by juce::File
        base + "/Kicks/../Snares/s.wav",
        base + "/./Kicks/k.wav",
        base + "/Kicks/",
        base + juce::String (juce::CharPointer_UTF8 ("/K\xc3\xa4se/\xe2\x99\xaa.wav")),
    };

    for (const auto& path : paths)
    {
        const juce::File f (path);
        const auto expected = f.isAChildOf (folder) ? f.getRelativePathFrom (folder) : f.getFullPathName();
        EXPECT_EQ (TQTrackState::storedSamplePath (tqk::File (juce::URL(), path)), expected) << path;
    }

    EXPECT_EQ (TQTrackState::storedSamplePath ({}), juce::String());
    folder.deleteRecursively();
}

TEST (TrackState, StoredRelativePathsResolveAsChildFilesOfTheRoot)
{
    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("tq-library");
    const LibraryRoot root (folder);

    const char* paths[]
    {
        "Kicks/Kick 1.wav", "a.wav", "Deep/er/x.flac", ".hidden/x.wav", "x..y/z.wav",
        "Kicks\\Kick 1.wav", "Kicks//Kick.wav", "Kicks/./k.wav", "./k.wav", "Kicks/../k.wav",
        "Kicks/", "~/k.wav", "/abs/k.wav", "K\xc3\xa4se/\xe2\x99\xaa.wav"
    };

    for (const auto* raw : paths)
    {
        const auto stored = juce::String (juce::CharPointer_UTF8 (raw));
        const auto expected = folder.getChildFile (stored.replaceCharacter ('\\', '/'));
        EXPECT_EQ (TQTrackState::resolveSamplePath (stored).getFullPathName(), expected.getFullPathName()) << raw;
    }
}

// A step record as the state writes it is read from its bytes; the same fields in any other
// layout go through the general reader, with the same result.
TEST (TrackState, StepRecordsReadTheSameInAnyFieldOrder)
{
    using Ids = TQTrackState;
    TQTrackBase::Step step;
    step.active = true;
    step.density = 9;        // above its range
    step.pitch = 70;
    step.flam = 12;
    step.volume = 90;
    step.pan = -70;          // below its range
    step.lock = true;
    step.joinStart = 0;
    step.joinEnd = 1;

    const std::vector<std::pair<std::uint32_t, int>> fields
    {
        { Ids::stepActiveId, step.active }, { Ids::stepDensityId, step.density }, { Ids::stepPitchId, step.pitch },
        { Ids::stepFlamId, step.flam }, { Ids::stepVolumeId, step.volume }, { Ids::stepPanId, step.pan },
        { Ids::stepLockId, step.lock }, { Ids::stepJoinStartId, step.joinStart }, { Ids::stepJoinEndId, step.joinEnd }
    };

    auto writeField = [] (tqk::RecordWriter& r, std::uint32_t id, int value)
    {
        if (id == Ids::stepActiveId || id == Ids::stepLockId)
            r.write (id, value != 0);
        else if (id == Ids::stepPanId)
            r.write (id, (std::int8_t) value);
        else
            r.write (id, (std::uint8_t) value);
    };

    juce::MemoryOutputStream out;

    {
        tqk::Writer w (out);
        auto pattern = w.beginElement (Ids::patternId);
        pattern.writeArray (Ids::stepArrayId, 2, [&] (size_t i, tqk::RecordWriter& r)
        {
            if (i == 0)
                for (const auto& [id, value] : fields)
                    writeField (r, id, value);
            else
                for (auto it = fields.rbegin(); it != fields.rend(); ++it)
                    writeField (r, it->first, it->second);
        });
        pattern.endElement();
        ASSERT_TRUE (w.finish());
    }

    juce::MemoryInputStream in (out.getData(), out.getDataSize(), false);
    tqk::Reader reader (in);
    const auto data = TQTrackState::read (reader, LoadingMode::allButSample, 0);

    ASSERT_EQ (data.numStoredSteps, 2);
    EXPECT_EQ (data.steps[0].density, 5);
    EXPECT_EQ (data.steps[0].pan, -50);
    EXPECT_EQ (data.steps[0].joinEnd, 1);
    EXPECT_TRUE (data.steps[0].active && data.steps[0].lock);

    // The second record's joins bracket step 1 too, so it reads as the first one does.
    EXPECT_EQ (data.steps[1], data.steps[0]);
}

// The steps are written as one laid-out image; its bytes are what the record writer writes
// field by field, so every reader of the format reads them.
TEST (TrackState, WrittenStepsAreTheRecordWritersBytes)
{
    using Ids = TQTrackState;
    TQTrackBase::Pattern steps {};
    juce::Random random (3);

    for (std::uint8_t i = 0; i < TQTrackBase::numSteps; ++i)
    {
        auto& s = steps[i];
        s.active = random.nextBool();
        s.density = (std::uint8_t) random.nextInt (6);
        s.pitch = (std::uint8_t) random.nextInt (128);
        s.flam = (std::uint8_t) random.nextInt (40);
        s.volume = (std::uint8_t) random.nextInt (128);
        s.pan = (std::int8_t) (random.nextInt (101) - 50);
        s.lock = random.nextBool();
        s.joinStart = s.joinEnd = i;
    }

    auto document = [] (const std::function<void (tqk::Writer&)>& body)
    {
        juce::MemoryOutputStream out;
        {
            tqk::Writer w (out);
            body (w);
            EXPECT_TRUE (w.finish());
        }
        return out.getMemoryBlock();
    };

    const auto image = document ([&steps] (tqk::Writer& w) { TQTrackState::writeSteps (w, steps); });
    const auto fieldByField = document ([&steps] (tqk::Writer& w)
    {
        auto pattern = w.beginElement (Ids::patternId);
        pattern.writeArray (Ids::stepArrayId, TQTrackBase::numSteps, [&steps] (size_t i, tqk::RecordWriter& r)
        {
            const auto& s = steps[i];
            r.write (Ids::stepActiveId, s.active);
            r.write (Ids::stepDensityId, s.density);
            r.write (Ids::stepPitchId, s.pitch);
            r.write (Ids::stepFlamId, s.flam);
            r.write (Ids::stepVolumeId, s.volume);
            r.write (Ids::stepPanId, s.pan);
            r.write (Ids::stepLockId, s.lock);
            r.write (Ids::stepJoinStartId, s.joinStart);
            r.write (Ids::stepJoinEndId, s.joinEnd);
        });
        pattern.endElement();
    });

    EXPECT_EQ (image, fieldByField);

    juce::MemoryInputStream in (image, false);
    tqk::Reader reader (in);
    TQTrackBase::Pattern read {};
    EXPECT_EQ (TQTrackState::readSteps (reader, read), TQTrackBase::numSteps);
    EXPECT_EQ (read, steps);
}

// A pattern as this program writes it is read from its bytes at once; what that gives must be
// what the record reader gives for the same bytes, field by field, for values in and out of
// their ranges and for bytes that are not quite the program's own.
TEST (TrackState, AWrittenPatternReadsAsTheRecordReaderReadsIt)
{
    using Ids = TQTrackState;
    using Pattern = TQTrackBase::Pattern;

    auto written = [] (const Pattern& steps)
    {
        juce::MemoryOutputStream out;
        {
            tqk::Writer w (out);
            TQTrackState::writeSteps (w, steps);
            EXPECT_TRUE (w.finish());
        }
        return out.getMemoryBlock();
    };

    // The record reader is what a reader that is not over memory takes for every record.
    struct Outcome
    {
        bool threw = false;
        int count = 0;
        Pattern steps {};
    };

    auto readWith = [] (juce::InputStream& in, Pattern steps)
    {
        try
        {
            tqk::Reader reader (in);
            const auto count = TQTrackState::readSteps (reader, steps);
            return Outcome { false, count, steps };
        }
        catch (const tqk::SerializationError&)
        {
            return Outcome { true, 0, {} };
        }
    };

    auto readBoth = [&readWith] (const juce::MemoryBlock& document, const Pattern& before)
    {
        juce::MemoryInputStream memory (document, false);
        juce::BufferedInputStream buffered (new juce::MemoryInputStream (document, false), 64, true);
        const auto fast = readWith (memory, before);
        const auto general = readWith (buffered, before);
        EXPECT_EQ (fast.threw, general.threw);
        EXPECT_EQ (fast.count, general.count);
        EXPECT_EQ (fast.steps, general.steps);
        return fast;
    };

    Pattern before {};

    for (std::uint8_t i = 0; i < TQTrackBase::numSteps; ++i)
    {
        before[i].pitch = 33;
        before[i].joinStart = before[i].joinEnd = i;
    }

    juce::Random random (11);
    Pattern inRange {}, outOfRange {}, joined {};

    for (std::uint8_t i = 0; i < TQTrackBase::numSteps; ++i)
    {
        inRange[i] = { random.nextBool(), (std::uint8_t) random.nextInt (6), (std::uint8_t) random.nextInt (128),
                       (std::uint8_t) random.nextInt (121), (std::uint8_t) random.nextInt (128),
                       (std::int8_t) (random.nextInt (101) - 50), random.nextBool(), i, i };

        // Every value past its range, and joins that do not bracket their step.
        outOfRange[i] = { true, (std::uint8_t) (6 + i), (std::uint8_t) (128 + i), (std::uint8_t) (121 + i), 255,
                          (std::int8_t) (i % 2 == 0 ? -128 : 127), true,
                          (std::uint8_t) (i + 1), (std::uint8_t) (i == 0 ? 40 : i - 1) };

        const auto first = (std::uint8_t) (i - i % 4);
        joined[i] = inRange[i];
        joined[i].joinStart = first;
        joined[i].joinEnd = (std::uint8_t) (first + 3);
    }

    for (const auto* steps : { &inRange, &outOfRange, &joined })
    {
        const auto read = readBoth (written (*steps), before);
        EXPECT_EQ (read.count, TQTrackBase::numSteps);

        if (steps != &outOfRange)
            EXPECT_EQ (read.steps, *steps);
    }

    // The written pattern with one byte changed: an unknown field id, another value code, a
    // record length that leaves a field out. The layout no longer holds; both readers agree.
    const auto image = written (inRange);
    const auto* bytes = static_cast<const std::uint8_t*> (image.getData());
    size_t arrayStart = 0;

    for (size_t i = 0; i + 4 <= image.getSize(); ++i)
        if (tqk::SerializationV2Detail::loadLE32 (bytes + i) == Ids::stepArrayId)
            arrayStart = i + tqk::SerializationV2Detail::sequenceHeaderSize;

    ASSERT_NE (arrayStart, 0u);
    constexpr size_t recordBytes = 8 + 9 * 10;
    const struct { size_t offset; std::uint8_t value; } changes[]
    {
        { 5 * recordBytes + 8 + 3 * 10, 0x11 },       // step 5: the flam field's id
        { 9 * recordBytes + 8 + 2 * 10 + 8, 0x01 },   // step 9: the pitch field signed
        { 31 * recordBytes + 8 + 8 * 10 + 4, 0x02 },  // step 31: the last field two bytes long
        { 0, 0x50 },                                   // step 0: a record length past its fields
    };

    for (const auto& change : changes)
    {
        auto damaged = image;
        static_cast<std::uint8_t*> (damaged.getData())[arrayStart + change.offset] = change.value;
        readBoth (damaged, before);
    }
}

namespace
{
/** A track in a snapshot slot with no value at its default. */
TQTrackStateValues unusualSnapshotTrack()
{
    TQTrackStateValues v;
    v.mute = true;
    v.lockTrack = true;
    v.quantization = 4;
    v.shuffle = 37.5;
    v.volume = 0.625f;
    v.pan = -23;
    v.delay = 180;
    v.tune = -11;
    v.sampleParametersLocked = true;
    v.infinity = true;
    v.infinityTimes = 5;
    v.sampleStart = 0.125;
    v.sampleEnd = 0.75;
    v.fadeIn = 0.0625;
    v.fadeOut = 0.25;
    v.reverse = true;
    v.rangeStart = 3;
    v.rangeEnd = 21;
    v.joinGroups[0][1] = 1;
    v.joinGroups[1][2] = 1;

    for (std::uint8_t i = 0; i < TQTrackBase::numSteps; ++i)
    {
        auto& s = v.steps[i];
        s.active = i % 3 == 0;
        s.density = (std::uint8_t) (i % 6);
        s.pitch = (std::uint8_t) (30 + i);
        s.flam = (std::uint8_t) (3 * i);
        s.volume = (std::uint8_t) (127 - i);
        s.pan = (std::int8_t) (i - 16);
        s.lock = i % 7 == 0;
        s.joinStart = i >= 4 && i < 8 ? 4 : i;
        s.joinEnd = i >= 4 && i < 8 ? 7 : i;
    }

    return v;
}

juce::MemoryBlock snapshotDocument (const TQTrackStateValues& values)
{
    juce::MemoryOutputStream out;
    {
        tqk::Writer w (out);
        auto track = w.beginElement (TQTrackState::trackElementIds[2]);
        TQTrackState::writeSnapshot (track, values);
        track.endElement();
        EXPECT_TRUE (w.finish());
    }
    return out.getMemoryBlock();
}
} // namespace

// Snapshot slots are kept in every saved project and host state: a track must keep the bytes
// it has always been written as, and read back to the same bytes. Pinned are the bytes up to
// its pattern as they are, and the whole document by its length and FNV-1a hash (the pattern's
// 32 step records make up the most of it).
TEST (TrackState, ASnapshotTrackKeepsItsStoredBytes)
{
    const juce::String settingsPart =
        "747173740000000000540d0000000000001d63b5d35d00460d000000000000d1549f06d6100100014a4b63e910010000"
        "d11ceab61001000104c88bfb100101044e290c791108000000030000000000c042408f69e02e1104000000030000203f"
        "ecee554f100101e9d8f1d14e100201b400c08331c0100101f52e22cb50100100017955ad43100100010a52664e100102"
        "05614e5ec7110800000003000000000000c03fcaab47be110800000003000000000000e83f4049b2ad11080000000300"
        "0000000000b03f050ecb82110800000003000000000000d03f056c50211001000177b04fbd10010203d2a787c3100102"
        "15224fa1f611100000001304010404040404040303010303030303";
    constexpr size_t storedSize = 3430;
    constexpr std::uint64_t storedHash = 0xc0a0b733c0f739b6;

    const auto document = snapshotDocument (unusualSnapshotTrack());
    const auto hex = juce::String::toHexString (document.getData(), (int) document.getSize(), 0);
    std::uint64_t hash = 0xcbf29ce484222325;

    for (size_t i = 0; i < document.getSize(); ++i)
        hash = (hash ^ (std::uint8_t) document[i]) * 0x100000001b3;

    EXPECT_EQ (hex.substring (0, settingsPart.length()), settingsPart);
    EXPECT_EQ (document.getSize(), storedSize);
    EXPECT_EQ (hash, storedHash) << hex;

    juce::MemoryInputStream in (document, false);
    tqk::Reader reader (in);
    auto track = reader.openContainer (TQTrackState::trackElementIds[2]);
    TQTrackStateValues read;
    TQTrackState::readSnapshot (track, read);
    EXPECT_EQ (snapshotDocument (read), document);
    EXPECT_EQ (read.steps, unusualSnapshotTrack().steps);
    EXPECT_EQ (read.joinGroups, unusualSnapshotTrack().joinGroups);
    EXPECT_EQ (read.fadeIn, 0.0625);
    EXPECT_EQ (read.rangeEnd, 21);
}
