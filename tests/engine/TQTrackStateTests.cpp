#include "TQPaths.h"
#include "TQTrackState.h"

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
