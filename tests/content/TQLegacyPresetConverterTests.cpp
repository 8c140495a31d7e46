/*
 * Builds legacy preset documents as text, converts them and checks what a reader finds in the
 * written preset. The small builders produce the root element, the step pattern and the dice
 * block; convert() parses the text, runs the converter into a temporary folder and reads the
 * result back into a Converted. The first test walks a table of documents through that path, and
 * the second checks how item names are reduced to a bare file name.
 */
#include "TQAudioFixtures.h"
#include "TQLegacyPresetConverter.h"
#include "TQTrackState.h"
#include "tqkReader.h"

#include <gtest/gtest.h>

namespace
{
/** A legacy document: a root with the given attributes and body. */
juce::String legacy (const juce::String& rootAttributes, const juce::String& body)
{
    return "<Ostrovane.Tactera3_Preset " + rootAttributes + ">" + body + "</Ostrovane.Tactera3_Preset>";
}

/** Seven bytes per step, as the earlier versions stored a pattern. */
juce::String patternText (int steps, std::uint8_t pitch)
{
    // toBase64Encoding() is JUCE's own form, the byte count, a dot and then the data, so 32 steps
    // give a text that starts with "224.".
    juce::MemoryBlock b;

    for (int i = 0; i < steps; ++i)
    {
        // The first byte reads back as the active flag and the third as the pitch.
        const std::uint8_t bytes[] = { 1, 0, pitch, 0, 90, 0, 0 };
        b.append (bytes, sizeof (bytes));
    }

    return b.toBase64Encoding();
}

juce::String diceText (std::int32_t fixedPitch)
{
    // The block starts zeroed, so every lane and value not set below stays off.
    juce::MemoryBlock b (86, true);
    auto* d = static_cast<std::uint8_t*> (b.getData());
    d[2] = 1;      // pitch lane locked
    d[58] = 1;     // fixed pitch on
    // Offset 70 is no multiple of four, so the value is copied bytewise instead of written through
    // an int32 pointer.
    std::memcpy (d + 70, &fixedPitch, 4);
    return b.toBase64Encoding();
}

struct Converted
{
    // Kept apart from written, since a conversion can report false and still leave a file with the
    // tags in it.
    bool ok = false;
    bool written = false;
    std::array<std::uint8_t, 3> tags {};
    // Starts at a value no row expects, so a level of 0 shows that the converter really set it.
    std::uint8_t level = 255;
    std::optional<TQTrackState::Data> track1;
    float masterVolume = -1.0f;
};

Converted convert (const juce::String& text)
{
    tqtest::TempFolder temp;
    const auto target = temp.folder.getChildFile ("out.tqp");
    Converted c;
    auto xml = TQLegacyPresetConverter::parseDocument (text);

    // A document the parser refuses leaves all defaults, so it looks the same as one the converter
    // turns down without writing.
    if (xml == nullptr)
        return c;

    c.ok = TQLegacyPresetConverter::convertLegacyPreset (*xml, target, c.tags.data(), &c.level);
    c.written = target.existsAsFile();

    if (c.ok)
    {
        juce::FileInputStream in (target);
        tqk::Reader r (in);
        // The fallback of -1 tells a missing value from the 0.9 that the rows expect.
        c.masterVolume = r.readOr (0x30ED670C, -1.0f);

        if (auto t = r.findChild (TQTrackState::trackElementIds[0]))
            c.track1 = TQTrackState::read (*t, LoadingMode::everything, 0);
    }

    return c;
}

TEST (LegacyPresetConversion, TableOfDocuments)
{
    // Steps 0, 4, 8 and 12 are active, and step 4 alone carries the out-of-range pitch 200.
    const juce::String v1Steps = [] {
        juce::String s;
        for (int i = 0; i < 16; ++i)
            s << "<step active='" << (i % 4 == 0 ? "1" : "0") << "' pitch='" << (i == 4 ? 200 : 62) << "'/>";
        return s;
    }();

    struct Case
    {
        const char* what;
        juce::String text;
        bool ok, written;
        std::function<void (const Converted&)> check;
    };

    // A row without a check compares only the two flags. "No Tracks" is the one row that expects
    // failure together with a written file.
    const Case cases[] = {
        { "version 4", legacy ("v='4'", "<Tracks/>"), false, false, {} },
        { "no version", legacy ("", "<Tracks/>"), false, false, {} },
        { "another root", "<Something v='1'><Tracks/></Something>", false, false, {} },
        { "no Tracks: tags only", legacy ("v='1' t0='3'", ""), false, true, [] (const Converted& c) { EXPECT_EQ (c.tags[0], 3); } },
        { "tags repeated or out of range", legacy ("v='2' t0='5' t1='5' t2='70'", "<Tracks/>"), true, true,
          [] (const Converted& c) { EXPECT_EQ (c.tags, (std::array<std::uint8_t, 3> { 5, 0, 0 })); EXPECT_FLOAT_EQ (c.masterVolume, 0.9f); } },
        { "version 1 steps doubled, joins own, pitch 200 reads 60, fixed values kept",
          legacy ("v='1' sequence-length='16' s0='C:\\old\\Kicks\\Kick 1.wav'",
                  "<Tracks><t pan='-0.5' chokeGroup='3' volume='0.7'><Range start='0' end='31'/><Steps>" + v1Steps
                  + "</Steps><Dice lock-pitch='1' fixedRangeActivePitch='1' fixedRangeStepperPitch='64'/></t></Tracks>"),
          true, true, [] (const Converted& c)
          {
              // Leaves only this lambda when it fails, so the dereference below is guarded and the
              // later rows still run.
              ASSERT_TRUE (c.track1.has_value());
              const auto& t = *c.track1;
              EXPECT_EQ (t.samplePath, "Kick 1.wav");            // the last component only
              // Pan is scaled by 50: -0.5 becomes -25.
              EXPECT_EQ (t.pan, -25);
              EXPECT_EQ (t.chokeGroup, 3);
              EXPECT_FLOAT_EQ (t.volume, 0.7f);
              // The 16 steps repeat to fill 32: step 16 copies 0, step 20 copies 4, and 17 copies
              // the inactive 1.
              EXPECT_TRUE (t.steps[16].active && t.steps[20].active && ! t.steps[17].active);
              EXPECT_EQ (t.steps[4].pitch, 60);
              EXPECT_EQ (t.steps[5].pitch, 62);
              // The copied half must carry its own indices 16 to 31, not those of the steps it
              // came from.
              for (int i = 0; i < 32; ++i)
                  EXPECT_TRUE (t.steps[(size_t) i].joinStart == i && t.steps[(size_t) i].joinEnd == i) << i;
              ASSERT_TRUE (t.dice.has_value());
              EXPECT_TRUE (t.dice->locks[2]);
              EXPECT_TRUE (t.dice->fixedActive[2]);
              EXPECT_EQ (t.dice->fixedValues[2], 64);
              EXPECT_GT (c.level, 0);
          } },
        { "version 2 pattern and dice block",
          legacy ("v='2' sequence-length='32'", "<Tracks><t><Range/><Pattern>" + patternText (32, 64) + "</Pattern><Dice>"
                  + diceText (66) + "</Dice></t></Tracks>"),
          true, true, [] (const Converted& c)
          {
              ASSERT_TRUE (c.track1.has_value() && c.track1->dice.has_value());
              // The last step sits at bytes 217 to 223, so it reads correctly only if the stride
              // is seven bytes throughout.
              EXPECT_TRUE (c.track1->steps[31].active);
              EXPECT_EQ (c.track1->steps[31].pitch, 64);
              EXPECT_EQ (c.track1->steps[31].joinStart, 31);
              EXPECT_TRUE (c.track1->dice->fixedActive[2]);
              // Differs from the pattern's pitch of 64, so the two sources can't be mistaken for
              // each other.
              EXPECT_EQ (c.track1->dice->fixedValues[2], 66);
              EXPECT_EQ (c.level, 2);   // one track of score 4: x = 4
          } },
        { "a track without Range scores nothing", legacy ("v='1'", "<Tracks><t mute='1'/></Tracks>"), true, true,
          [] (const Converted& c) { EXPECT_EQ (c.level, 0); ASSERT_TRUE (c.track1); EXPECT_TRUE (c.track1->mute); } },
        { "hostile sizes and names",
          legacy ("v='3' sequence-length='255' s0='..' master-Volume='1e400'",
                  "<Tracks><t pan='nan' chokeGroup='99999999999' transpose='-2147483649'><Range start='40' end='300'/>"
                  "<Pattern>999999999.AAAA</Pattern><Dice>5.AAAA</Dice></t></Tracks>"),
          true, true, [] (const Converted& c)
          {
              ASSERT_TRUE (c.track1.has_value());
              EXPECT_EQ (c.track1->samplePath, "");
              EXPECT_EQ (c.track1->pan, 0);
              // The number is beyond 32 bits and ends at 8, while the 3 in the version 1 row
              // passes unchanged.
              EXPECT_EQ (c.track1->chokeGroup, 8);
              // One below the smallest 32-bit integer: had it wrapped round, it would have come
              // out positive instead of at -48.
              EXPECT_EQ (c.track1->tune, -48);
              // The pattern text announces 999999999 bytes but holds four characters, and no step
              // is taken from it.
              EXPECT_FALSE (c.track1->steps[0].active);
              // 1e400 overflows a double, and the result equals that of a document with no master
              // volume.
              EXPECT_FLOAT_EQ (c.masterVolume, 0.9f);
          } },
        { "deeply nested", legacy ("v='1'", juce::String::repeatedString ("<a>", 100000)), false, false, {} },
        { "not XML", "<<<>>", false, false, {} },
        { "a run of brackets", juce::String::repeatedString ("<", 1 << 20), false, false, {} },
        { "entities", "<!DOCTYPE d [<!ENTITY a 'aaaaaaaaaa'><!ENTITY b '&a;&a;&a;&a;&a;&a;&a;&a;'>]>"
                      + legacy ("v='1' s0='&b;'", "<Tracks/>"), false, false, {} },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto result = convert (c.text);
        EXPECT_EQ (result.ok, c.ok);
        EXPECT_EQ (result.written, c.written);

        // Calling an empty std::function would throw.
        if (c.check)
            c.check (result);
    }
}

// Only the part after the last slash or backslash counts, so the colon in "C:\x\Snare.wav" does no
// harm while "c:evil" gives an empty name. Dot names, a leading tilde, control characters and a
// trailing separator also give an empty name.
TEST (LegacyPresetConversion, NamesKeepToTheirFolder)
{
    struct Case { const char* in; const char* out; };
    const Case cases[] = {
        { "Kick.wav", "Kick.wav" }, { "a/b/Kick.wav", "Kick.wav" }, { "C:\\x\\Snare.wav", "Snare.wav" },
        { "", "" }, { ".", "" }, { "..", "" }, { "a/..", "" }, { "dir/", "" }, { "~root", "" }, { "c:evil", "" },
        { "bad\x01name", "" }, { "tab\tname", "" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (TQLegacyPresetConverter::safeItemName (c.in), juce::String (c.out)) << c.in;
}
} // namespace
