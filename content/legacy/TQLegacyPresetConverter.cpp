/*
 * Turns a legacy XML preset of version 1, 2 or 3 into the tagged binary form that tqk::Writer
 * produces. The file overload of convertLegacyPreset calls the stream overload, which writes the
 * tags, then eight tracks through convertLegacyTrack, then the level and master values. Version 1
 * keeps steps and dice settings as attributes, while versions 2 and 3 pack them into base64
 * blocks, so each has its own pair of readers. Numbers from the document are masked, clamped or
 * replaced by a default before they are written. The output is built in memory and reaches the
 * caller's stream in one write.
 */
#include "TQLegacyPresetConverter.h"

#include "TQDiceState.h"
#include "TQPaths.h"
#include "TQPresetFiles.h"
#include "TQTrackState.h"
#include "tqkWriter.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
    // A type distinct from std::uint8_t, so that an overloaded or templated write can tell the two
    // apart. Only the quantization is written through it.
    enum class StoredByte : std::uint8_t {};

    // The tags are written before the tracks, even for a document without any; the other five
    // fields follow only after all eight tracks.
    constexpr std::uint32_t presetTagsId = 0x0630D5C9, presetLevelId = 0xE3BEF409, masterVolumeId = 0x30ED670C,
                            programNameId = 0x13BA397A, formatVersionId = 0x76D28A1A, programVersionId = 0xF4C12F06;

    // Genre tags run from 0 to 67; a higher one is stored as 0, which also marks an empty slot.
    constexpr int numGenres = 68;
    // The smallest block convertLegacyLockList accepts: its last read takes four bytes from offset
    // 82, so it ends at byte 85.
    constexpr int legacyDiceBytes = 86;

    using Ids = TQTrackState;
    using DiceIds = TQDiceState;

    // This table and the next two share one lane order: steps, density, pitch, volume, pan. The
    // same index picks the attribute name or byte offset in both dice readers and is cast to
    // TQSequencerMode, so a change of order must be made in all of them.
    constexpr std::array<std::uint32_t, 5> lockIds { DiceIds::lockStepsId, DiceIds::lockDensityId, DiceIds::lockPitchId,
                                                     DiceIds::lockVolumeId, DiceIds::lockPanId };
    constexpr std::array<std::uint32_t, 5> fixedActiveIds { DiceIds::fixedStepsActiveId, DiceIds::fixedDensityActiveId,
                                                            DiceIds::fixedPitchActiveId, DiceIds::fixedVolumeActiveId,
                                                            DiceIds::fixedPanActiveId };
    constexpr std::array<std::uint32_t, 5> fixedValueIds { DiceIds::fixedStepsId, DiceIds::fixedDensityId, DiceIds::fixedPitchId,
                                                           DiceIds::fixedVolumeId, DiceIds::fixedPanId };

    // Gives the first direct child with that name, ignoring case. A null element gives null, so
    // lookups need no check beforehand.
    const juce::XmlElement* childNamed (const juce::XmlElement* e, const char* name)
    {
        if (e != nullptr)
            for (auto* c : e->getChildIterator())
                if (c->getTagName().equalsIgnoreCase (name))
                    return c;

        return nullptr;
    }

    /** A memory block in the form juce::MemoryBlock::toBase64Encoding writes ("size.data"),
        refused when the size it claims is more than its text can hold. */
    bool decodeBlock (const juce::String& text, juce::MemoryBlock& block)
    {
        const auto trimmed = text.trim();
        const int dot = trimmed.indexOfChar ('.');

        // At least one digit must stand before the dot, and at most ten, so the number fits easily
        // into 64 bits.
        if (dot <= 0 || dot > 10 || ! trimmed.substring (0, dot).containsOnly ("0123456789"))
            return false;

        const auto claimed = trimmed.substring (0, dot).getLargeIntValue();
        // Each base64 character carries six bits: 115 characters after the dot give 115 * 6 / 8 =
        // 86 bytes. The check below allows one byte more.
        const auto available = (juce::int64) (trimmed.length() - dot - 1) * 6 / 8;

        if (claimed > available + 1)
            return false;

        // The block is sized from the claimed number, so the check above has to come first: a
        // short text could otherwise ask for a huge allocation.
        return block.fromBase64Encoding (trimmed);
    }

    // Both step readers build their steps here, so attributes and packed bytes obey the same
    // limits. Values are cut to their low byte before the limit applies: a density of -1 becomes
    // 255 and then 5.
    TQTrackBase::Step stepFrom (int active, int density, int pitch, int flam, int volume, int pan, bool lock, int index)
    {
        TQTrackBase::Step s;
        s.active = active != 0;
        s.density = (std::uint8_t) juce::jmin (density & 0xff, 5);
        // A pitch of 127 or more falls back to 60 instead of being clamped; 126 is kept.
        s.pitch = (std::uint8_t) ((pitch & 0xff) >= 127 ? 60 : (pitch & 0xff));
        s.flam = (std::uint8_t) juce::jmin (flam & 0xff, 120);
        s.volume = (std::uint8_t) juce::jmin (volume & 0xff, 127);
        // The low byte is read as signed: 246 becomes -10, and 200 becomes -56, which is limited
        // to -50.
        s.pan = (std::int8_t) juce::jlimit (-50, 50, (int) (std::int8_t) (std::uint8_t) (pan & 0xff));
        s.lock = lock;
        s.joinStart = s.joinEnd = (std::uint8_t) index;
        return s;
    }

    // Steps with their default values, each joined only to itself. The join fields must hold the
    // step's own index, which value initialisation alone would not give.
    TQTrackBase::Pattern defaultSteps()
    {
        TQTrackBase::Pattern steps {};

        for (int i = 0; i < TQTrackBase::numSteps; ++i)
            steps[(size_t) i].joinStart = steps[(size_t) i].joinEnd = (std::uint8_t) i;

        return steps;
    }

    std::int32_t readLE32 (const std::uint8_t* d) noexcept
    {
        // Assembled byte by byte, so the result does not depend on the host's byte order. The
        // casts come before the shifts because a top byte of 0x80 or more would not fit a signed
        // int.
        return (std::int32_t) ((std::uint32_t) d[0] | ((std::uint32_t) d[1] << 8) | ((std::uint32_t) d[2] << 16) | ((std::uint32_t) d[3] << 24));
    }

    /** A legacy track pan: a fraction of full pan (-1 to 1) or, beyond that, the pan itself. */
    std::int8_t panFrom (double legacy)
    {
        if (! std::isfinite (legacy))
            return 0;

        // 0.5 gives 25 and -1 gives -50, while 20 lies beyond the fraction range and stays 20.
        const double pan = std::abs (legacy) <= 1.0 ? legacy * 50.0 : legacy;
        // The inner limit keeps the value within what lround can return; the outer one brings it
        // to the stored range.
        return (std::int8_t) juce::jlimit (-50, 50, (int) std::lround (juce::jlimit (-100.0, 100.0, pan)));
    }
}

//==============================================================================
int TQLegacyPresetConverter::intValue (const juce::XmlElement& e, const char* name, int fallback)
{
    // The fallback covers only a missing attribute. One that is present but holds no number gives
    // 0, so quantization="x" reads as 0 and not as 7.
    if (! e.hasAttribute (name))
        return fallback;

    // As C's atoi reads it: blanks, a sign, then decimal digits; no digits give 0.
    auto p = e.getStringAttribute (name).getCharPointer();

    while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r' || *p == '\v' || *p == '\f')
        ++p;

    bool negative = false;

    // Takes one sign at most: "--5" stops at the second one and gives 0.
    if (*p == '-' || *p == '+')
        negative = (*p++ == '-');

    juce::int64 value = 0;

    while (*p >= '0' && *p <= '9')
    {
        // Held at 2147483648, one above the largest int, so that a long run of digits cannot
        // overflow and the smallest int can still be reached with a minus sign. The final limit
        // turns a positive 2147483648 into 2147483647.
        value = juce::jmin<juce::int64> (value * 10 + (*p - '0'), (juce::int64) std::numeric_limits<int>::max() + 1);
        ++p;
    }

    value = negative ? -value : value;
    return (int) juce::jlimit<juce::int64> (std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), value);
}

double TQLegacyPresetConverter::realValue (const juce::XmlElement& e, const char* name, double fallback)
{
    if (! e.hasAttribute (name))
        return fallback;

    const auto v = e.getStringAttribute (name).getDoubleValue();
    // Infinity and NaN become the fallback too, so callers can clamp the result without checking
    // it.
    return std::isfinite (v) ? v : fallback;
}

bool TQLegacyPresetConverter::flagValue (const juce::XmlElement& e, const char* name, bool fallback)
{
    if (! e.hasAttribute (name))
        return fallback;

    // Only the first character after leading blanks decides: "true", "Yes" and "1" are true, "on"
    // and an empty text are false.
    const auto c = e.getStringAttribute (name).trimStart()[0];
    return c == '1' || c == 't' || c == 'T' || c == 'y' || c == 'Y';
}

//==============================================================================
juce::String TQLegacyPresetConverter::safeItemName (const juce::String& name)
{
    // Cuts at both kinds of separator on every platform: "kits\808/kick.wav" becomes "kick.wav". A
    // text without a separator passes through whole.
    const auto last = name.fromLastOccurrenceOf ("/", false, false).fromLastOccurrenceOf ("\\", false, false);

    // A name ending in a separator arrives here empty. The other cases are those a path lookup
    // could read as something besides a plain file name, such as a parent folder, a home folder or
    // a drive prefix. The caller then stores an empty sample path.
    if (last.isEmpty() || last == "." || last == ".." || last.startsWithChar ('~') || last.containsChar (':'))
        return {};

    for (auto p = last.getCharPointer(); ! p.isEmpty(); ++p)
        if (*p < 0x20 || *p == 0x7f)
            return {};

    return last;
}

std::unique_ptr<juce::XmlElement> TQLegacyPresetConverter::parseDocument (const juce::String& text)
{
    return TQXmlDocumentReader::parse (text);
}

//==============================================================================
bool TQLegacyPresetConverter::convertLegacyPreset (const juce::XmlElement& xml, const juce::File& target,
                                                   std::uint8_t* genreTags, std::uint8_t* complexityLevel)
{
    // Root and version are checked here as well as in the stream overload, so that a document of
    // another kind returns before the target is touched.
    if (! xml.getTagName().equalsIgnoreCase (legacyPresetTag))
        return false;

    const int version = intValue (xml, "v", 0) & 0xff;

    if (version < 1 || version > 3)
        return false;

    juce::MemoryOutputStream document;
    const bool converted = convertLegacyPreset (xml, document, genreTags, complexityLevel);

    // Written through a temporary sibling, so that an old file is never left half-replaced.
    juce::TemporaryFile temp (target);

    // The target is replaced only once the temporary file has taken all the data.
    if (temp.getFile().replaceWithData (document.getData(), document.getDataSize()))
        temp.overwriteTargetFileWithTemporary();

    return converted;
}

bool TQLegacyPresetConverter::convertLegacyPreset (const juce::XmlElement& xml, juce::OutputStream& out,
                                                   std::uint8_t* genreTags, std::uint8_t* complexityLevel)
{
    const int version = intValue (xml, "v", 0) & 0xff;

    if (! xml.getTagName().equalsIgnoreCase (legacyPresetTag) || version < 1 || version > 3)
        return false;

    juce::MemoryOutputStream buffer;
    tqk::Writer w (buffer);

    std::array<std::uint8_t, 3> tags {};

    // Each slot keeps its place; a bad or repeated tag is zeroed, not closed up. Tags 70, 12, 12
    // become 0, 12, 0, and 0 itself may repeat.
    for (int slot = 0; slot < 3; ++slot)
    {
        auto tag = (std::uint8_t) (intValue (xml, ("t" + juce::String (slot)).toRawUTF8(), 0) & 0xff);

        if (tag >= numGenres)
            tag = 0;

        for (int earlier = 0; earlier < slot; ++earlier)
            if (tag != 0 && tags[(size_t) earlier] == tag)
                tag = 0;

        tags[(size_t) slot] = tag;
    }

    // The caller's array must have room for three bytes.
    if (genreTags != nullptr)
        std::copy (tags.begin(), tags.end(), genreTags);

    w.writeRaw (presetTagsId, tags);

    const auto* tracks = childNamed (&xml, "Tracks");

    // Without tracks the output ends after the tags and the result is false. By then genreTags has
    // been filled, but complexityLevel is left untouched.
    if (tracks == nullptr)
    {
        w.finish();
        out.write (buffer.getData(), buffer.getDataSize());
        return false;
    }

    const int sequenceLength = intValue (xml, "sequence-length", 16) & 0xff;
    std::array<std::uint8_t, 8> scores {};
    auto* trackElement = tracks->getFirstChildElement();

    // Eight tracks are written whatever the document holds. Its track elements are matched by
    // position, not by name, and once they run out the null pointer makes convertLegacyTrack write
    // an empty track. The sample names come from the root's attributes s0 to s7, so even such a
    // track can have one.
    for (size_t t = 0; t < 8; ++t)
    {
        const auto path = safeItemName (xml.getStringAttribute ("s" + juce::String ((int) t)));
        auto tw = w.beginElement (Ids::trackElementIds[t]);
        scores[t] = convertLegacyTrack (tw, trackElement, path, version, sequenceLength);
        // Closes this track before the next one is opened on the same writer.
        tw.endElement();

        if (trackElement != nullptr)
            trackElement = trackElement->getNextElement();
    }

    // Needs all eight scores, which is why the level follows the tracks; a track without an
    // element or a range counts as 0.
    const auto level = TQPresetFiles::presetLevelFromScores (scores);

    if (complexityLevel != nullptr)
        *complexityLevel = level;

    const auto master = realValue (xml, "master-Volume", 0.9);

    w.write (presetLevelId, level);
    w.write (masterVolumeId, (float) juce::jlimit (0.0, 1.0, master));
    w.write (programNameId, juce::String ("Tactera 4"));
    w.write (formatVersionId, (std::uint8_t) 1);
    w.write (programVersionId, (std::int32_t) 0x040009);
    w.finish();
    out.write (buffer.getData(), buffer.getDataSize());
    return true;
}

//==============================================================================
std::uint8_t TQLegacyPresetConverter::convertLegacyTrack (tqk::Writer& w, const juce::XmlElement* track,
                                                          const juce::String& samplePath, int version, int sequenceLength)
{
    // Written ahead of the null check, so that an empty track keeps its sample name.
    w.write (Ids::samplePathId, samplePath);

    // Every track carries a pattern and a dice container (empty steps, no dice settings when
    // the document has none): the track loader requires both and would otherwise refuse the
    // whole preset.
    const auto writeEmptyDice = [&w]
    {
        TQTrackState::writeSteps (w, defaultSteps());
        auto dw = w.beginElement (Ids::diceId);
        dw.endElement();
    };

    if (track == nullptr)
    {
        writeEmptyDice();
        return 0;
    }

    const auto& e = *track;
    w.write (Ids::muteId, flagValue (e, "mute", false));
    w.write (Ids::soloId, flagValue (e, "solo", false));
    w.write (Ids::lockTrackId, flagValue (e, "lockTrack", false));

    const int quantization = intValue (e, "quantization", 7) & 0xff;
    // Indices 0 to 11 are kept and anything else becomes 7, the same value a missing attribute
    // gets.
    w.write (Ids::quantizationId, (StoredByte) (quantization < 12 ? quantization : 7));
    w.write (Ids::shuffleId, juce::jlimit (0.0, 100.0, realValue (e, "shuffle", 0.0)));
    w.write (Ids::volumeId, (float) juce::jlimit (0.0, 1.0, realValue (e, "volume", 0.9)));
    w.write (Ids::panId, panFrom (realValue (e, "pan", 0.0)));
    w.write (Ids::linearGroupId, flagValue (e, "linearGroup", false));
    w.write (Ids::delayId, (std::int32_t) juce::jlimit (0, 250, intValue (e, "delay", 0)));
    w.write (Ids::tuneId, (std::int32_t) juce::jlimit (-48, 48, intValue (e, "transpose", 0)));
    w.write (Ids::chokeGroupId, (std::uint8_t) juce::jlimit (0, 8, intValue (e, "chokeGroup", 0)));
    w.write (Ids::lockParamsId, flagValue (e, "lockSampleParams", false));
    w.write (Ids::infinityId, flagValue (e, "infinity", false));
    w.write (Ids::infinityTimesId, (std::uint8_t) juce::jlimit (1, 255, intValue (e, "infinity-times", 1)));
    w.write (Ids::densityBypassId, false);
    w.write (Ids::panBypassId, false);

    if (const auto* window = childNamed (track, "s"))
    {
        const auto start = juce::jlimit (0.0, 1.0, realValue (*window, "start-position", 0.0));
        w.write (Ids::startPositionId, start);
        // The end is limited from below by the start, so the window never runs backwards: start
        // 0.6 with end 0.4 gives 0.6 for both.
        w.write (Ids::endPositionId, juce::jlimit (start, 1.0, realValue (*window, "end-position", 1.0)));
        w.write (Ids::fadeInId, juce::jlimit (0.0, 1.0, realValue (*window, "fadeIn", 0.0)));
        w.write (Ids::fadeOutId, juce::jlimit (0.0, 1.0, realValue (*window, "fadeOut", 0.0)));
        w.write (Ids::reverseId, false);
    }

    const auto* rangeElement = childNamed (track, "Range");

    // A track without a range gets default steps and empty dice; its own steps and dice settings
    // are not read.
    if (rangeElement == nullptr)
    {
        writeEmptyDice();
        return 0;
    }

    TQTrackRange range;
    // The end is settled first because it caps the start: end 10 with start 12 gives 10 for both.
    range.end = (std::uint8_t) juce::jmin (intValue (*rangeElement, "end", 31) & 0xff, TQTrackBase::numSteps - 1);
    range.start = (std::uint8_t) juce::jmin ((int) (intValue (*rangeElement, "start", 0) & 0xff), (int) range.end);
    w.write (Ids::rangeStartId, range.start);
    w.write (Ids::rangeEndId, range.end);

    auto steps = defaultSteps();
    bool filled = false;

    if (version == 1)
    {
        if (const auto* stepList = childNamed (track, "Steps"))
        {
            int count = 0;
            convertLegacySteps (*stepList, steps, count);
            filled = true;
        }
    }
    else if (const auto* pattern = childNamed (track, "Pattern"))
    {
        // Stays false when the block cannot be decoded, which leaves the default steps in place
        // and skips the doubling below.
        filled = convertLegacyStepList (*pattern, steps, sequenceLength);
    }

    // For any length other than the full pattern, the first half is repeated over the second,
    // replacing whatever was read there.
    if (filled && sequenceLength != TQTrackBase::numSteps)
    {
        constexpr int half = TQTrackBase::numSteps / 2;

        for (int i = 0; i < half; ++i)
        {
            auto copy = steps[(size_t) i];
            // The copy still carries the index of its source step and has to be joined to its new
            // place instead.
            copy.joinStart = copy.joinEnd = (std::uint8_t) (i + half);
            steps[(size_t) (i + half)] = copy;
        }
    }

    TQTrackState::writeSteps (w, steps);
    // Scored after the doubling, so a range reaching into the second half sees the repeated steps.
    const auto score = TQTrackBase::computeComplexity (steps, range);

    // Opened even without a Dice element, since the container itself must be there. A packed block
    // that is refused leaves it empty.
    auto dw = w.beginElement (Ids::diceId);

    if (const auto* dice = childNamed (track, "Dice"))
    {
        if (version == 1)
            convertLegacyLocks (dw, *dice);
        else
            convertLegacyLockList (dw, *dice);
    }

    dw.endElement();
    return score;
}

void TQLegacyPresetConverter::convertLegacySteps (const juce::XmlElement& stepList, TQTrackBase::Pattern& steps, int& filled)
{
    filled = 0;

    // Children count as steps in document order, whatever their tag name. Those beyond the pattern
    // are ignored, and a short list leaves the remaining steps as they were passed in.
    for (auto* s : stepList.getChildIterator())
    {
        if (filled >= TQTrackBase::numSteps)
            break;

        steps[(size_t) filled] = stepFrom (flagValue (*s, "active", false) ? 1 : 0, intValue (*s, "density", 0),
                                           intValue (*s, "pitch", 60), intValue (*s, "flam", 0), intValue (*s, "volume", 100),
                                           intValue (*s, "pan", 0), flagValue (*s, "lock", false), filled);
        ++filled;
    }
}

bool TQLegacyPresetConverter::convertLegacyStepList (const juce::XmlElement& pattern, TQTrackBase::Pattern& steps, int sequenceLength)
{
    juce::MemoryBlock block;

    if (! decodeBlock (pattern.getAllSubText(), block))
        return false;

    const auto* d = static_cast<const std::uint8_t*> (block.getData());
    // A step takes seven bytes: active, density, pitch, flam, volume, pan and lock. An incomplete
    // last record is dropped, so 20 bytes give two steps.
    const int available = (int) (block.getSize() / 7);
    // The smallest of the three wins, which keeps the reads inside the block and the writes inside
    // the pattern.
    const int count = juce::jmin (available, sequenceLength, TQTrackBase::numSteps);

    for (int i = 0; i < count; ++i)
    {
        const auto* b = d + i * 7;
        steps[(size_t) i] = stepFrom (b[0], b[1], b[2], b[3], b[4], b[5], b[6] != 0, i);
    }

    return true;
}

void TQLegacyPresetConverter::convertLegacyLocks (tqk::Writer& w, const juce::XmlElement& dice)
{
    static const char* const locks[] = { "lock-steps", "lock-density", "lock-pitch", "lock-volume", "lock-pan" };
    static const char* const active[] = { "fixedRangeActiveSteps", "fixedRangeActiveDensity", "fixedRangeActivePitch",
                                          "fixedRangeActiveVolume", "fixedRangeActivePan" };
    static const char* const values[] = { "fixedRangeStepperSteps", "fixedRangeStepperDensity", "fixedRangeStepperPitch",
                                          "fixedRangeStepperVolume", "fixedRangeStepperPan" };
    // Used for a missing attribute, in lane order; the pitch lane falls back to 60, for example.
    // limitFixedValue is applied to these as well.
    static const int defaults[] = { 3, 2, 60, 100, 0 };

    for (size_t lane = 0; lane < 5; ++lane)
        w.write (lockIds[lane], flagValue (dice, locks[lane], false));

    // The switches and values go under the ids the dice reads them from, with its types.
    for (size_t lane = 0; lane < 5; ++lane)
        w.write (fixedActiveIds[lane], flagValue (dice, active[lane], false));

    for (size_t lane = 0; lane < 5; ++lane)
        w.write (fixedValueIds[lane], TQDiceState::limitFixedValue ((TQSequencerMode) lane,
                                                                    intValue (dice, values[lane], defaults[lane])));
}

bool TQLegacyPresetConverter::convertLegacyLockList (tqk::Writer& w, const juce::XmlElement& dice)
{
    juce::MemoryBlock block;

    // Refused before the first write, so the dice container holds either all fifteen fields or
    // none.
    if (! decodeBlock (dice.getAllSubText(), block) || block.getSize() < (size_t) legacyDiceBytes)
        return false;

    const auto* d = static_cast<const std::uint8_t*> (block.getData());
    // The three tables skip the fourth entry of each group: byte 3, byte 59 and the four bytes
    // from 74. The remaining offsets line up with the five lanes.
    static const int lockBytes[] = { 0, 1, 2, 4, 5 };
    static const int activeBytes[] = { 56, 57, 58, 60, 61 };
    // Start of each four-byte little-endian value: 3C 00 00 00 at offset 70 reads as 60 for the
    // pitch lane.
    static const int valueBytes[] = { 62, 66, 70, 78, 82 };

    for (size_t lane = 0; lane < 5; ++lane)
        w.write (lockIds[lane], d[lockBytes[lane]] != 0);

    for (size_t lane = 0; lane < 5; ++lane)
        w.write (fixedActiveIds[lane], d[activeBytes[lane]] != 0);

    for (size_t lane = 0; lane < 5; ++lane)
        w.write (fixedValueIds[lane], TQDiceState::limitFixedValue ((TQSequencerMode) lane, readLE32 (d + valueBytes[lane])));

    return true;
}
