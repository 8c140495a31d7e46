/*
 * Builds one small nested document, damages it in a systematic way and reads it back. The first
 * two tests cut it at each length and flip bits in each byte, then send the result through
 * walkAll, which goes over it with both the document walk and the element tree walk. The third
 * reads directly with tqk::Reader and collects the error texts that come out, to hold them against
 * a fixed list.
 */
#include "TqkTestBytes.h"

#include "../../fuzz/TqkDocumentWalk.h"

using namespace tqktest;

namespace
{
    // A small document with every element kind, three levels deep.
    Bytes multiLevelDocument()
    {
        return writeDocument ([] (tqk::Writer& w)
        {
            w.write (1u, true);
            w.write (2u, std::vector<juce::String> { "House", "Dub" });
            {
                // The braces matter: dice and then track are destroyed at the closing one, which
                // ends both containers before the root writer goes on with element 10.
                auto track = w.beginElement (tqksample::trackIds[0]);
                track.write (0x96E382A7u, "Factory Samples/Kick.flac");
                track.write (3u, 0.5f);
                track.write (4u, juce::Range<int> (0, 31));
                track.writeRaw (5u, tqksample::Step { 1, 2, 3, 4, 5, -6, 0, 8, 9 });
                auto dice = track.beginElement (6u);
                dice.write (7u, (int32_t) -300);
                dice.write (8u, (uint16_t) 700);
                dice.write (9u, 0.25);
            }
            w.writeList (10u, [] (size_t i) { return std::make_tuple (juce::String ("dev"), (uint8_t) i); }, 2);
            w.writeArray (11u, 2, [] (size_t r, tqk::RecordWriter& rec)
            {
                rec.write (0xA1u, (uint8_t) r);
                rec.write (0xA2u, true);
                rec.write (0xA3u, "n");
            });
        });
    }

    void walkAll (const Bytes& doc)
    {
        auto ids = tqksample::recordFieldIds();
        tqkwalk::walkDocument (doc.data(), doc.size(), ids);
        tqkwalk::walkElementTree (doc.data(), doc.size());
    }
}

// Every read of a damaged document either yields values or ends in one of the
// serialisation errors (caught inside the walk); anything else escapes and
// fails the test, a crash or hang fails the run.
TEST (TqkDamagedDocuments, EveryTruncationEndsInAnErrorOrDefaults)
{
    auto doc = multiLevelDocument();
    // Guards the loop below against a sample that has shrunk to almost nothing and would prove
    // little.
    ASSERT_GT (doc.size(), 150u);

    for (size_t n = 0; n < doc.size(); ++n)
    {
        Bytes cut (doc.begin(), doc.begin() + (std::ptrdiff_t) n);
        EXPECT_NO_THROW (walkAll (cut)) << "cut at " << n;

        juce::MemoryInputStream in (cut.data(), cut.size(), false);
        // The root head states the payload length, so even a cut of one byte leaves less than
        // promised, and a cut below 18 bytes breaks the head itself. The constructor therefore
        // throws before any element is read.
        EXPECT_THROW (tqk::Reader r (in), tqk::SerializationFormatError) << "cut at " << n;
    }

    // The loop stops one short of the full size, so the intact document is walked here.
    walkAll (doc);
}

TEST (TqkDamagedDocuments, EveryFlippedByteEndsInAnErrorOrDefaults)
{
    auto doc = multiLevelDocument();

    for (size_t i = 0; i < doc.size(); ++i)
    {
        // The masks invert all bits, the lowest bit and the highest bit. A byte of 0x05 becomes
        // 0xFA, 0x04 and 0x85, which gives large jumps as well as off-by-one values in ids, kinds
        // and lengths.
        for (uint8_t mask : { (uint8_t) 0xFF, (uint8_t) 0x01, (uint8_t) 0x80 })
        {
            auto damaged = doc;
            damaged[i] ^= mask;
            EXPECT_NO_THROW (walkAll (damaged)) << "byte " << i << " mask " << (int) mask;
        }
    }
}

TEST (TqkDamagedDocuments, ErrorsCarryTheirTexts)
{
    auto doc = multiLevelDocument();
    std::set<std::string> texts;

    // Starting behind the 18-byte root head puts the damage into the elements.
    for (size_t i = 18; i < doc.size(); ++i)
    {
        auto damaged = doc;
        damaged[i] ^= 0xFF;
        juce::MemoryInputStream in (damaged.data(), damaged.size(), false);

        try
        {
            // The first throw ends the sequence, so one damaged copy adds at most one text. A
            // flipped byte that none of these reads notices adds none.
            tqk::Reader r (in);
            auto track = r.openContainer (tqksample::trackIds[0]);
            (void) track.read<juce::String> (0x96E382A7u);
            (void) track.openContainer (6u).read<int32_t> (7u);
            r.readList<std::tuple<juce::String, uint8_t>> (10u, [] (size_t, const auto&) {});
        }
        catch (const tqk::SerializationError& e)
        {
            texts.insert (e.what());
        }
    }

    const std::set<std::string> allowed { "wrong format structure", "wrong element id", "element not found",
                                          "element type error", "wrong property size" };
    for (auto& t : texts)
        EXPECT_TRUE (allowed.count (t) == 1) << t;
    // Only this text is required to turn up; the other allowed ones may or may not.
    EXPECT_TRUE (texts.count ("wrong format structure") == 1);
}
