#include "TQTrackState.h"

#include "TQSession.h"
#include "TQTrackStateValues.h"
#include "TQPaths.h"
#include "tqkZip.h"
#include "TQTrackDefaults.h"

#include <cmath>
#include <cstring>

namespace
{
    /** The stored one-byte form of enumerated values (note length, filter type). */
    enum class StoredByte : std::uint8_t {};

    double limitFraction (double x, double fallback) noexcept
    {
        return std::isfinite (x) ? juce::jlimit (0.0, 1.0, x) : fallback;
    }

    float limitFloat (float x, float lo, float hi, float fallback) noexcept
    {
        return std::isfinite (x) ? juce::jlimit (lo, hi, x) : fallback;
    }

    double limitDouble (double x, double lo, double hi, double fallback) noexcept
    {
        return std::isfinite (x) ? juce::jlimit (lo, hi, x) : fallback;
    }

    /** A stored step brought into its valid range; joins that do not bracket the step are
        dropped. */
    TQTrackBase::Step limitedStep (TQTrackBase::Step s, std::uint8_t index) noexcept
    {
        s.density = juce::jmin<std::uint8_t> (s.density, 5);
        s.pitch = juce::jmin<std::uint8_t> (s.pitch, 127);
        s.flam = juce::jmin<std::uint8_t> (s.flam, 120);
        s.volume = juce::jmin<std::uint8_t> (s.volume, 127);
        s.pan = juce::jlimit<std::int8_t> (-50, 50, s.pan);

        if (s.joinStart > index || s.joinEnd < index || s.joinEnd >= TQTrackBase::numSteps)
            s.joinStart = s.joinEnd = index;

        return s;
    }

    /** A step as stored, brought into its valid range. */
    TQTrackBase::Step checkedStep (const tqk::RecordReader& r, std::uint8_t index)
    {
        using Ids = TQTrackState;
        TQTrackBase::Step s;
        s.active = r.readOr<bool> (Ids::stepActiveId, false);
        s.density = r.readOr<std::uint8_t> (Ids::stepDensityId, 0);
        s.pitch = r.readOr<std::uint8_t> (Ids::stepPitchId, 60);
        s.flam = r.readOr<std::uint8_t> (Ids::stepFlamId, 0);
        s.volume = r.readOr<std::uint8_t> (Ids::stepVolumeId, 100);
        s.pan = r.readOr<std::int8_t> (Ids::stepPanId, 0);
        s.lock = r.readOr<bool> (Ids::stepLockId, false);
        s.joinStart = r.readOr<std::uint8_t> (Ids::stepJoinStartId, index);
        s.joinEnd = r.readOr<std::uint8_t> (Ids::stepJoinEndId, index);
        return limitedStep (s, index);
    }

    /** The bytes of a step record as TQTrackState::save writes it: nine one-byte fields in a
        fixed order, each an id, a size of 1 and a value code, then its byte. */
    struct StepRecordLayout
    {
        static constexpr size_t numFields = 9;
        static constexpr size_t fieldSize = tqk::SerializationV2Detail::recordFieldHeaderSize + 1;
        static constexpr size_t size = numFields * fieldSize;

        StepRecordLayout()
        {
            using Ids = TQTrackState;
            using Code = tqk::SerializationV2Detail::ValueCode;
            const std::pair<std::uint32_t, Code> fields[numFields]
            {
                { Ids::stepActiveId, Code::boolean }, { Ids::stepDensityId, Code::unsignedInteger },
                { Ids::stepPitchId, Code::unsignedInteger }, { Ids::stepFlamId, Code::unsignedInteger },
                { Ids::stepVolumeId, Code::unsignedInteger }, { Ids::stepPanId, Code::signedInteger },
                { Ids::stepLockId, Code::boolean }, { Ids::stepJoinStartId, Code::unsignedInteger },
                { Ids::stepJoinEndId, Code::unsignedInteger }
            };

            for (size_t i = 0; i < numFields; ++i)
            {
                auto* f = headers + i * fieldSize;
                tqk::SerializationV2Detail::storeLE32 (f, fields[i].first);
                tqk::SerializationV2Detail::storeLE32 (f + 4, 1);
                f[8] = (std::uint8_t) fields[i].second;
            }
        }

        /** Reads a record of exactly this layout into s (still to be limited); false for any
            other bytes, which the general reader then takes. */
        bool read (const std::uint8_t* bytes, size_t length, TQTrackBase::Step& s) const noexcept
        {
            if (length != size)
                return false;

            // The whole record against the headers, with its value bytes taken out.
            std::uint8_t values[numFields], copy[size];
            std::memcpy (copy, bytes, size);

            for (size_t i = 0; i < numFields; ++i)
            {
                auto& v = copy[i * fieldSize + fieldSize - 1];
                values[i] = v;
                v = 0;
            }

            if (std::memcmp (copy, headers, size) != 0)
                return false;

            s.active = values[0] != 0;
            s.density = values[1];
            s.pitch = values[2];
            s.flam = values[3];
            s.volume = values[4];
            s.pan = (std::int8_t) values[5];
            s.lock = values[6] != 0;
            s.joinStart = values[7];
            s.joinEnd = values[8];
            return true;
        }

        /** Lays the step out as its record: the length, then the fields with their values. */
        void write (const TQTrackBase::Step& s, std::uint8_t* record) const noexcept
        {
            tqk::SerializationV2Detail::storeLE64 (record, size);
            auto* fields = record + 8;
            std::memcpy (fields, headers, size);
            const std::uint8_t values[numFields] { (std::uint8_t) (s.active ? 1 : 0), s.density, s.pitch, s.flam, s.volume,
                                                   (std::uint8_t) s.pan, (std::uint8_t) (s.lock ? 1 : 0), s.joinStart, s.joinEnd };

            for (size_t i = 0; i < numFields; ++i)
                fields[i * fieldSize + fieldSize - 1] = values[i];
        }

        std::uint8_t headers[size] {};   // the value bytes left 0
    };

    /** The bytes of a whole pattern's record array as TQTrackState::save writes it: every
        step's record, its length first, laid out one after the other. Checked as words against
        the layout with the value bytes masked out, then the values taken from their places. */
    struct PatternImageLayout
    {
        static constexpr size_t recordBytes = 8 + StepRecordLayout::size;
        static constexpr size_t size = TQTrackBase::numSteps * recordBytes;
        static constexpr size_t numWords = size / 8;
        static_assert (size % 8 == 0);

        explicit PatternImageLayout (const StepRecordLayout& step)
        {
            std::uint8_t image[size], valueMask[size];
            std::memset (valueMask, 0xff, sizeof (valueMask));

            for (size_t i = 0; i < (size_t) TQTrackBase::numSteps; ++i)
            {
                auto* record = image + i * recordBytes;
                tqk::SerializationV2Detail::storeLE64 (record, StepRecordLayout::size);
                std::memcpy (record + 8, step.headers, StepRecordLayout::size);

                for (size_t f = 0; f < StepRecordLayout::numFields; ++f)
                    valueMask[valueOffset (i, f)] = 0;
            }

            std::memcpy (words, image, size);
            std::memcpy (masks, valueMask, size);
        }

        static constexpr size_t valueOffset (size_t step, size_t field) noexcept
        {
            return step * recordBytes + 8 + field * StepRecordLayout::fieldSize + StepRecordLayout::fieldSize - 1;
        }

        /** The steps of an array of exactly this layout, each brought into its range; false
            for any other bytes, which leave the steps as they are. */
        bool read (const std::uint8_t* bytes, size_t length, TQTrackBase::Pattern& steps) const noexcept
        {
            if (length != size)
                return false;

            std::uint64_t difference = 0;

            for (size_t w = 0; w < numWords; ++w)
            {
                std::uint64_t v;
                std::memcpy (&v, bytes + w * 8, 8);
                difference |= (v ^ words[w]) & masks[w];
            }

            if (difference != 0)
                return false;

            for (size_t i = 0; i < (size_t) TQTrackBase::numSteps; ++i)
            {
                TQTrackBase::Step s;
                const auto value = [bytes, i] (size_t field) { return bytes[valueOffset (i, field)]; };
                s.active = value (0) != 0;
                s.density = value (1);
                s.pitch = value (2);
                s.flam = value (3);
                s.volume = value (4);
                s.pan = (std::int8_t) value (5);
                s.lock = value (6) != 0;
                s.joinStart = value (7);
                s.joinEnd = value (8);
                steps[i] = limitedStep (s, (std::uint8_t) i);
            }

            return true;
        }

        std::uint64_t words[numWords], masks[numWords];
    };

    /** The UTF-8 bytes of a text, without its terminator: a string's text holds no zero byte. */
    size_t byteLength (const juce::String& text) noexcept
    {
        return std::strlen (text.toRawUTF8());
    }

    bool climbsOut (const juce::String& path)
    {
        juce::StringArray parts;
        parts.addTokens (path, "/", {});
        return parts.contains ("..");
    }

    /** True for a relative path of plain names: not empty, no "/" at either end, no leading
        "~", no empty, "." or ".." part and no backslash. Such a path is joined to a folder's
        path as it is; juce::File would normalise nothing in it. */
    bool isPlainRelativePath (const juce::String& path) noexcept
    {
        const auto* s = path.toRawUTF8();
        const auto n = byteLength (path);

        if (n == 0 || s[0] == '/' || s[0] == '~')
            return false;

        size_t partStart = 0;

        for (size_t i = 0; i <= n; ++i)
        {
            const char c = i < n ? s[i] : '/';

            if (c == '\\')
                return false;

            if (c != '/')
                continue;

            const auto length = i - partStart;

            if (length == 0 || (s[partStart] == '.' && (length == 1 || (length == 2 && s[partStart + 1] == '.'))))
                return false;

            partStart = i + 1;
        }

        return true;
    }

    /** A folder's full path, when it can be joined to a plain relative path by a "/" alone. */
    bool isJoinableFolder (const juce::String& folder) noexcept
    {
        return isNormalAbsolutePath (folder);
    }

    /** The stored form of a full path: below the library root the part after it, otherwise
        the full path; the same text as juce::File's isAChildOf and getRelativePathFrom give
        for a root that is a folder, from the text alone. */
    juce::String storedFormOf (const juce::String& fullPath, const juce::File& root)
    {
        const auto& rootPath = root.getFullPathName();

        if (! isNormalAbsolutePath (fullPath) || ! isNormalAbsolutePath (rootPath))
        {
            const juce::File f (fullPath);

            if (f.isAChildOf (root))
                return f.getRelativePathFrom (root);

            return f.getFullPathName();
        }

        const auto* p = fullPath.toRawUTF8();
        const auto* r = rootPath.toRawUTF8();
        const auto pn = byteLength (fullPath);
        const auto rn = byteLength (rootPath);

        // Paths are compared exactly: the names are case-sensitive here.
        if (pn > rn + 1 && p[rn] == '/' && std::memcmp (p, r, rn) == 0)
            return juce::String (juce::CharPointer_UTF8 (p + rn + 1));

        return fullPath;
    }

    /** The innermost scope on this thread, or null. */
    thread_local const TQTrackState::PackSampleScope* currentPackScope = nullptr;
}

//==============================================================================
TQTrackState::PackSampleScope::PackSampleScope (const juce::String& presetKey, const juce::File& presetFile)
    : outer (currentPackScope),
      fromPack (presetKey.startsWithChar ('I')),
      packFolder (fromPack && presetFile != juce::File() ? presetFile.getParentDirectory() : juce::File())
{
    currentPackScope = this;
}

TQTrackState::PackSampleScope::~PackSampleScope()
{
    currentPackScope = outer;
}

//==============================================================================
juce::String TQTrackState::storedSamplePath (const tqk::File& file)
{
    // The path alone: a state is saved under the track lock, where the disk is never asked,
    // and a file that is missing now (on a drive not mounted) must not be forgotten.
    if (file.isEmpty())
        return {};

    return storedFormOf (file.fullPath, TQPaths::instance().getLibraryRoot());
}

juce::File TQTrackState::resolveSamplePath (const juce::String& storedPath)
{
    if (currentPackScope != nullptr && currentPackScope->fromPack)
        return resolvePackSamplePath (storedPath, currentPackScope->packFolder);

    const auto root = TQPaths::instance().getLibraryRoot();

    // A path of plain names joins the root as it is.
    if (isPlainRelativePath (storedPath) && isJoinableFolder (root.getFullPathName()))
        return juce::File::createFileWithoutCheckingPath (root.getFullPathName() + "/" + storedPath);

    // Both separators are read; a path stored on Windows uses backslashes.
    const auto path = storedPath.replaceCharacter ('\\', '/').replaceCharacter ('/', juce::File::getSeparatorChar());
    return root.getChildFile (path);
}

juce::File TQTrackState::resolvePackSamplePath (const juce::String& storedPath, const juce::File& packFolder)
{
    // The same rule as for the paths of the pack archive's own entries.
    const auto inLibrary = tqk::ZipReader::resolveEntryTarget (TQPaths::instance().getLibraryRoot(), storedPath);

    if (inLibrary == juce::File() || TQSample::isRegularFile (inLibrary) || packFolder == juce::File())
        return inLibrary;

    const auto inPack = tqk::ZipReader::resolveEntryTarget (packFolder, storedPath);
    return TQSample::isRegularFile (inPack) ? inPack : inLibrary;
}

TQTrackState::SampleResolution TQTrackState::resolveStoredSample (const juce::String& path, std::uint8_t trackIndex)
{
    // The file a stored path names, and whether the path climbs out of its folder, follow
    // from its text and the library root alone (outside a pack): the last ones found for the
    // track are taken again for the same texts.
    struct Resolution
    {
        juce::String stored, root;
        juce::File file;
        bool climbs = false;
    };

    thread_local std::array<Resolution, 8> lastResolutions;

    const auto sameText = [] (const juce::String& a, const juce::String& b)
    {
        return std::strcmp (a.toRawUTF8(), b.toRawUTF8()) == 0;
    };

    const bool fromPack = currentPackScope != nullptr && currentPackScope->fromPack;
    const auto root = fromPack ? juce::String() : TQPaths::instance().getLibraryRoot().getFullPathName();
    auto& last = lastResolutions[(size_t) (trackIndex % 8)];
    juce::File resolved;
    bool climbs = false;

    if (! fromPack && root.isNotEmpty() && last.stored.isNotEmpty() && sameText (last.stored, path) && sameText (last.root, root))
    {
        resolved = last.file;
        climbs = last.climbs;
    }
    else
    {
        resolved = resolveSamplePath (path);

        // A plain relative path has no ".." part.
        climbs = resolved.getFullPathName().isNotEmpty() && ! isPlainRelativePath (path)
                  && climbsOut (path.replaceCharacter ('\\', '/'));

        if (! fromPack && root.isNotEmpty())
            last = { path, root, resolved, climbs };
    }

    return { resolved, resolved.getFullPathName().isEmpty(), climbs };
}

//==============================================================================
void TQTrackState::save (tqk::Writer& w, const Copied& copied, const TQTrackSettings& settings,
                         const TQSample& sample, const TQDice& diceToSave)
{
    const auto& path = copied.path;
    const auto& steps = copied.steps;
    const auto& range = copied.range;
    const auto& joinGroups = copied.joinGroups;

    w.write (samplePathId, path.isEmpty() ? juce::String() : storedFormOf (path, TQPaths::instance().getLibraryRoot()));
    w.write (muteId, settings.isMuted());
    w.write (soloId, settings.isSolo());
    w.write (lockTrackId, settings.isTrackLocked());
    w.write (quantizationId, (StoredByte) settings.getQuantization());
    w.write (shuffleId, settings.getShuffle());
    w.write (volumeId, settings.getVolume());
    w.write (panId, settings.getPan());
    w.write (linearGroupId, settings.isLinearGroupActive());
    w.write (delayId, (std::int32_t) settings.getDelay());
    w.write (tuneId, (std::int32_t) settings.getTune());
    w.write (chokeGroupId, settings.getChokeGroup());
    w.write (filterActiveId, settings.isFilterActive());
    w.write (cutoffId, settings.getCutoff());
    w.write (resonanceId, settings.getResonance());
    w.write (filterTypeId, (StoredByte) settings.getFilterType());
    w.write (lockParamsId, sample.getLockParams());
    w.write (infinityId, settings.isInfinityOn());
    w.write (infinityTimesId, settings.getInfinityTimes());
    w.write (densityBypassId, settings.isDensityBypassed());
    w.write (panBypassId, settings.isPanBypassed());
    w.write (iconNameId, settings.getIconName());
    w.write (colourIndexId, settings.getColourIndex());
    w.write (startPositionId, copied.startPosition);
    w.write (endPositionId, copied.endPosition);
    w.write (fadeInId, copied.fadeIn);
    w.write (fadeOutId, copied.fadeOut);
    w.write (reverseId, copied.reversed);
    w.write (rangeStartId, range.start);
    w.write (rangeEndId, range.end);
    w.writeRaw (joinGroupsId, joinGroups);

    writeSteps (w, steps);

    auto dice = w.beginElement (diceId);
    TQDiceState::save (diceToSave, dice);
    dice.endElement();
}

//==============================================================================
void TQTrackState::writeSteps (tqk::Writer& w, const TQTrackBase::Pattern& steps)
{
    // Each step is the same nine one-byte fields: laid out at once, as the record writer would.
    static const StepRecordLayout stepLayout;
    constexpr size_t recordBytes = 8 + StepRecordLayout::size;
    std::uint8_t image[TQTrackBase::numSteps * recordBytes];

    for (size_t i = 0; i < (size_t) TQTrackBase::numSteps; ++i)
        stepLayout.write (steps[i], image + i * recordBytes);

    auto pattern = w.beginElement (patternId);
    pattern.writeArrayImage (stepArrayId, image, sizeof (image));
    pattern.endElement();
}

int TQTrackState::readSteps (tqk::Reader& r, TQTrackBase::Pattern& steps)
{
    static const StepRecordLayout stepLayout;
    auto pattern = r.openContainer (patternId);

    // A whole pattern as this program writes it is read straight from its bytes.
    static const PatternImageLayout patternLayout (stepLayout);
    size_t numBytes = 0;

    if (const auto* bytes = pattern.findArrayBytes (stepArrayId, numBytes); bytes != nullptr && patternLayout.read (bytes, numBytes, steps))
        return TQTrackBase::numSteps;

    int numStored = 0;

    pattern.readArray (stepArrayId,
                       [&steps, &numStored] (size_t index, const std::uint8_t* bytes, size_t length)
                       {
                           if (index >= (size_t) TQTrackBase::numSteps)
                               return false;

                           TQTrackBase::Step s;

                           if (! stepLayout.read (bytes, length, s))
                               return false;

                           steps[index] = limitedStep (s, (std::uint8_t) index);
                           numStored = (int) index + 1;
                           return true;
                       },
                       [&steps, &numStored] (size_t index, tqk::RecordReader& record)
                       {
                           if (index >= (size_t) TQTrackBase::numSteps)
                               return;

                           steps[index] = checkedStep (record, (std::uint8_t) index);
                           numStored = (int) index + 1;
                       });

    return numStored;
}

//==============================================================================
void TQTrackState::writeSnapshot (tqk::Writer& w, const TQTrackStateValues& s)
{
    w.write (muteId, s.mute);
    w.write (soloId, s.solo);
    w.write (lockTrackId, s.lockTrack);
    w.write (quantizationId, (std::int32_t) s.quantization);
    w.write (shuffleId, s.shuffle);
    w.write (volumeId, s.volume);
    w.write (panId, s.pan);
    w.write (delayId, (std::int32_t) s.delay);
    w.write (tuneId, (std::int32_t) s.tune);
    w.write (lockParamsId, s.sampleParametersLocked);
    w.write (infinityId, s.infinity);
    w.write (infinityTimesId, s.infinityTimes);
    w.write (startPositionId, s.sampleStart);
    w.write (endPositionId, s.sampleEnd);
    w.write (fadeInId, s.fadeIn);
    w.write (fadeOutId, s.fadeOut);
    w.write (reverseId, s.reverse);
    w.write (snapshotRangeStartId, s.rangeStart);
    w.write (snapshotRangeEndId, s.rangeEnd);
    w.writeRaw (joinGroupsId, s.joinGroups);
    writeSteps (w, s.steps);
}

void TQTrackState::readSnapshot (tqk::Reader& r, TQTrackStateValues& s)
{
    s.mute = r.readOr (muteId, false);
    s.solo = r.readOr (soloId, false);
    s.lockTrack = r.readOr (lockTrackId, false);

    const auto q = r.readOr (quantizationId, (std::int32_t) TQPlayhead::sixteenthNote);
    s.quantization = q >= 0 && q < TQPlayhead::numNoteLengths ? (TQNoteLength) q : TQPlayhead::sixteenthNote;
    s.shuffle = limitDouble (r.readOr (shuffleId, 0.0), 0.0, 100.0, 0.0);
    s.volume = (float) limitDouble (r.readOr (volumeId, 0.9f), 0.0, 1.0, 0.9);
    s.pan = juce::jlimit<std::int8_t> (-50, 50, r.readOr (panId, (std::int8_t) 0));
    s.delay = juce::jlimit (0, 250, (int) r.readOr (delayId, (std::int32_t) 0));
    s.tune = juce::jlimit (-48, 48, (int) r.readOr (tuneId, (std::int32_t) 0));
    s.sampleParametersLocked = r.readOr (lockParamsId, false);
    s.infinity = r.readOr (infinityId, false);
    s.infinityTimes = juce::jmax<std::uint8_t> (1, r.readOr (infinityTimesId, (std::uint8_t) 1));
    s.sampleStart = limitDouble (r.readOr (startPositionId, 0.0), 0.0, 1.0, 0.0);
    s.sampleEnd = limitDouble (r.readOr (endPositionId, 1.0), s.sampleStart, 1.0, 1.0);
    s.fadeOut = limitDouble (r.readOr (fadeOutId, 0.0), 0.0, 1.0, 0.0);
    s.fadeIn = limitDouble (r.readOr (fadeInId, 0.0), 0.0, 1.0 - s.fadeOut, 0.0);
    s.reverse = r.readOr (reverseId, false);

    auto start = juce::jmin<std::uint8_t> (r.readOr (snapshotRangeStartId, (std::uint8_t) 0), 31);
    auto end = juce::jmin<std::uint8_t> (r.readOr (snapshotRangeEndId, (std::uint8_t) 31), 31);

    if (start > end)
        std::swap (start, end);

    s.rangeStart = start;
    s.rangeEnd = end;

    TQTrackBase::JoinGroups groups {};

    if (r.readRawIfPresent (joinGroupsId, groups))
        s.joinGroups = TQTrackBase::validJoinGroups (groups);

    readSteps (r, s.steps);
}

//==============================================================================
TQTrackState::Data TQTrackState::read (tqk::Reader& r, LoadingMode mode, std::uint8_t trackIndex)
{
    Data d;
    trackIndex = (std::uint8_t) (trackIndex % 8);

    d.samplePath = r.readOr (samplePathId, juce::String());
    d.mute = r.readOr (muteId, false);
    d.solo = r.readOr (soloId, false);
    d.lockTrack = r.readOr (lockTrackId, false);

    const auto q = (std::uint8_t) r.readOr (quantizationId, (StoredByte) TQPlayhead::sixteenthNote);
    d.quantization = q < TQPlayhead::numNoteLengths ? q : TQPlayhead::sixteenthNote;

    const auto shuffle = r.readOr (shuffleId, 0.0);
    d.shuffle = std::isfinite (shuffle) ? juce::jlimit (0.0, 100.0, shuffle) : 0.0;
    d.volume = limitFloat (r.readOr (volumeId, 0.9f), 0.0f, 1.0f, 0.9f);
    d.pan = juce::jlimit<std::int8_t> (-50, 50, r.readOr (panId, (std::int8_t) 0));
    d.linearGroupActive = r.readOr (linearGroupId, false);
    d.delay = juce::jlimit (0, 250, (int) r.readOr (delayId, (std::int32_t) 0));
    d.tune = juce::jlimit (-48, 48, (int) r.readOr (tuneId, (std::int32_t) 0));
    d.chokeGroup = juce::jmin<std::uint8_t> (r.readOr (chokeGroupId, (std::uint8_t) 0), 8);
    d.filterActive = r.readOr (filterActiveId, false);
    d.cutoff = limitFloat (r.readOr (cutoffId, 150.0f), 20.0f, 20000.0f, 150.0f);
    d.resonance = limitFloat (r.readOr (resonanceId, 1.0f), 1.0f, 15.0f, 1.0f);

    const auto type = (std::uint8_t) r.readOr (filterTypeId, (StoredByte) 0);
    d.filterType = type <= 2 ? (TQFilterType) type : TQFilterType::lowPass;
    d.lockParams = r.readOr (lockParamsId, false);
    d.infinity = r.readOr (infinityId, false);
    d.infinityTimes = juce::jmax<std::uint8_t> (1, r.readOr (infinityTimesId, (std::uint8_t) 2));
    d.densityBypass = r.readOr (densityBypassId, false);
    d.panBypass = r.readOr (panBypassId, false);
    // The default names are made once: a copy of a made string only shares its text.
    static const std::array<juce::String, 8> defaultIconNames = []
    {
        std::array<juce::String, 8> names;

        for (size_t i = 0; i < names.size(); ++i)
            names[i] = juce::String (TQTrackDefaults::defaultTrackIcons[i]);

        return names;
    }();

    d.iconName = r.readOr (iconNameId, defaultIconNames[trackIndex]);

    const auto colour = r.readOr (colourIndexId, (std::uint8_t) (2 + trackIndex));
    d.colourIndex = colour >= 2 && colour <= 9 ? colour : (std::uint8_t) (2 + trackIndex);

    d.startPosition = limitFraction (r.readOr (startPositionId, 0.0), 0.0);
    d.endPosition = limitFraction (r.readOr (endPositionId, 1.0), 1.0);

    if (d.startPosition > d.endPosition)
        std::swap (d.startPosition, d.endPosition);

    d.fadeIn = limitFraction (r.readOr (fadeInId, 0.0), 0.0);
    d.fadeOut = limitFraction (r.readOr (fadeOutId, 0.0), 0.0);
    d.reverse = r.readOr (reverseId, false);

    auto start = juce::jmin<std::uint8_t> (r.readOr (rangeStartId, (std::uint8_t) 0), 31);
    auto end = juce::jmin<std::uint8_t> (r.readOr (rangeEndId, (std::uint8_t) 31), 31);

    if (start > end)
        std::swap (start, end);

    d.range = { start, end };

    d.joinGroups = TQTrackBase::defaultJoinGroups;
    TQTrackBase::JoinGroups groups {};

    if (r.readRawIfPresent (joinGroupsId, groups))
        d.joinGroups = TQTrackBase::validJoinGroups (groups);

    for (std::uint8_t i = 0; i < TQTrackBase::numSteps; ++i)
        d.steps[i].joinStart = d.steps[i].joinEnd = i;

    if (mode != LoadingMode::samplePartOnly)
    d.numStoredSteps = readSteps (r, d.steps);

    if (mode == LoadingMode::everything || mode == LoadingMode::queued)
    {
        auto dice = r.openContainer (diceId);
        d.dice = TQDiceState::read (dice, trackIndex);
    }

    return d;
}

//==============================================================================
TQTrackState::Sound::Sound (double startPosition, double endPosition, double fadeInLength, double fadeOutLength,
                            bool reversed, bool parametersLocked, int semitones, float cutoffHz, float q,
                            std::uint8_t type, bool filterOn) noexcept
    : start (startPosition), end (endPosition), fadeIn (fadeInLength), fadeOut (fadeOutLength),
      reverse (reversed), lockParams (parametersLocked), tune (semitones), cutoff (cutoffHz), resonance (q),
      filterType ((TQFilterType) juce::jmin<std::uint8_t> (type, 2)), filterActive (filterOn)
{
}
