#pragma once

#include "TQLoadingMode.h"
#include "TQDiceState.h"
#include "TQFilterType.h"
#include "TQSample.h"
#include "TQTrackBase.h"
#include "tqkReader.h"
#include "tqkWriter.h"

#include <optional>

struct TQTrackStateValues;

/** One track as stored in a project state or a preset. The stored elements are first read
    into a checked copy (every value in its valid range), so that a damaged document is
    refused before anything changes; the track then applies the copy through its setters. */
class TQTrackState
{
public:
    struct Data
    {
        juce::String samplePath;
        bool mute = false, solo = false, lockTrack = false;
        TQNoteLength quantization = TQPlayhead::sixteenthNote;
        double shuffle = 0.0;
        float volume = 0.9f;
        std::int8_t pan = 0;
        bool linearGroupActive = false;
        int delay = 0;
        int tune = 0;
        std::uint8_t chokeGroup = 0;
        bool filterActive = false;
        float cutoff = 150.0f;
        float resonance = 1.0f;
        TQFilterType filterType = TQFilterType::lowPass;
        bool lockParams = false;
        bool infinity = false;
        std::uint8_t infinityTimes = 2;
        bool densityBypass = false, panBypass = false;
        juce::String iconName;
        std::uint8_t colourIndex = 2;
        double startPosition = 0.0, endPosition = 1.0, fadeIn = 0.0, fadeOut = 0.0;
        bool reverse = false;
        TQTrackRange range;
        TQTrackBase::JoinGroups joinGroups = TQTrackBase::defaultJoinGroups;
        TQTrackBase::Pattern steps;
        int numStoredSteps = 0;                 // records present; the others stay as they are
        std::optional<TQDiceState::Data> dice;  // read in the modes that apply it
    };

    /** The parts of a track's stored state that its lock guards, as the track copies them
        under it (plain values and shared strings: no allocation). */
    struct Copied
    {
        juce::String path;   // the sample's file to save, "" without one
        TQTrackBase::Pattern steps;
        TQTrackRange range;
        TQTrackBase::JoinGroups joinGroups;
        double startPosition = 0.0, endPosition = 1.0, fadeIn = 0.0, fadeOut = 0.0;
        bool reversed = false;
    };

    /** Writes a track's elements into the writer's open container: the copied parts, the
        settings (atomics, read as they are written), the sample's lock and the dice. */
    static void save (tqk::Writer& writer, const Copied& copied, const TQTrackSettings& settings,
                      const TQSample& sample, const TQDice& dice);

    /** Reads the container the reader is on, for what the mode applies. Throws the reader's
        exceptions when a required element is missing or damaged. */
    static Data read (tqk::Reader& reader, LoadingMode mode, std::uint8_t trackIndex);

    /** The steps as the pattern container of a track element: one routine writes them and
        one reads them, for project states, presets and snapshot slots alike. readSteps brings
        every value into its range, keeps the steps it finds no record for and returns how
        many records it read; it throws when the container is missing or damaged. */
    static void writeSteps (tqk::Writer& writer, const TQTrackBase::Pattern& steps);
    static int readSteps (tqk::Reader& reader, TQTrackBase::Pattern& steps);

    /** A track as a snapshot slot stores it, in the writer's or reader's open track
        container: its settings, sample window, range, joins and steps, but neither its file
        nor its dice. readSnapshot brings every value into its range and throws the reader's
        exceptions on a missing pattern or a damaged element. */
    static void writeSnapshot (tqk::Writer& writer, const TQTrackStateValues& values);
    static void readSnapshot (tqk::Reader& reader, TQTrackStateValues& values);

    /** A track's sound besides its file, as a stored state, a preset and an undo record
        hold it. */
    struct Sound
    {
        /** The sound as stored values give it: the values as they are, the filter type brought
            into its range. */
        Sound (double start, double end, double fadeIn, double fadeOut, bool reverse, bool lockParams,
               int tune, float cutoff, float resonance, std::uint8_t filterType, bool filterActive) noexcept;

        double start = 0.0, end = 1.0, fadeIn = 0.0, fadeOut = 0.0;
        bool reverse = false;
        bool lockParams = false;
        int tune = 0;
        float cutoff = 150.0f, resonance = 1.0f;
        TQFilterType filterType = TQFilterType::lowPass;
        bool filterActive = false;
    };

    /** The file that a stored sample path of a track names, as the track loads it: unresolved
        when it names none, climbs when it leaves its folder. The last ones found for the
        track's index are taken again for the same texts. */
    struct SampleResolution
    {
        juce::File file;
        bool unresolved = false;
        bool climbs = false;
    };

    static SampleResolution resolveStoredSample (const juce::String& path, std::uint8_t trackIndex);

    /** The stored form of the sample's file: relative to the library root when inside it,
        the full path otherwise, "" without a file. Reads the path only, never the disk. */
    static juce::String storedSamplePath (const tqk::File& file);

    /** The file a stored path names: below the library root, or itself when absolute. While
        a PackSampleScope lives on the calling thread, see resolvePackSamplePath instead. */
    static juce::File resolveSamplePath (const juce::String& storedPath);

    /** The file a sample path of an imported pack's preset names: the relative path below the
        library root or, failing that, below the pack's own folder. juce::File() for a path that
        would leave them: empty, absolute, a leading "~" or drive letter, "." or ".." parts,
        control characters (both separators are read). */
    static juce::File resolvePackSamplePath (const juce::String& storedPath, const juce::File& packFolder);

    /** Marks the stored sample paths loaded on this thread while it lives as coming from one
        preset: for the key of an imported pack's preset ("I" + pack + "/" + name) they resolve
        with resolvePackSamplePath, the preset file's folder being the pack's folder. */
    class PackSampleScope
    {
    public:
        PackSampleScope (const juce::String& presetKey, const juce::File& presetFile);
        ~PackSampleScope();

    private:
        friend class TQTrackState;
        const PackSampleScope* const outer;
        const bool fromPack;
        const juce::File packFolder;

        JUCE_DECLARE_NON_COPYABLE (PackSampleScope)
    };

    enum Ids : std::uint32_t
    {
        samplePathId = 0x96e382a7, muteId = 0xd6069f54, soloId = 0xe9634b4a, lockTrackId = 0xb6ea1cd1,
        quantizationId = 0xfb8bc804, shuffleId = 0x790c294e, volumeId = 0x2ee0698f, panId = 0x4f55eeec,
        linearGroupId = 0xbdb22cc3, delayId = 0x4ed1f1d8, tuneId = 0xc03183c0, chokeGroupId = 0x1ae8a63e,
        filterActiveId = 0x6f8d1529, cutoffId = 0x77ec34af, resonanceId = 0xc8fe08a5, filterTypeId = 0xcc0ea58f,
        lockParamsId = 0x50cb222e, infinityId = 0x43ad5579, infinityTimesId = 0x4e66520a,
        densityBypassId = 0x6c0868c3, panBypassId = 0xd4c27af4, iconNameId = 0x8117e053, colourIndexId = 0x0205e0fd,
        startPositionId = 0xc75e4e61, endPositionId = 0xbe47abca, fadeInId = 0xadb24940, fadeOutId = 0x82cb0e05,
        reverseId = 0x21506c05, rangeStartId = 0x652b04df, rangeEndId = 0x6a8e75aa, joinGroupsId = 0xf6a14f22,
        patternId = 0x873d0129, stepArrayId = 0x2c35b134, diceId = 0x5b37c0d6,
        snapshotRangeStartId = 0xBD4FB077, snapshotRangeEndId = 0xC387A7D2,

        stepActiveId = 0xd975992f, stepDensityId = 0x72b9059b, stepPitchId = 0xbd324ab1, stepFlamId = 0xb7ea9f65,
        stepVolumeId = 0x2ee0698f, stepPanId = 0x4f55eeec, stepLockId = 0xef0d7842,
        stepJoinStartId = 0x1aba8f7b, stepJoinEndId = 0x1bd3733e
    };

    /** The eight track containers of a state, by track index. */
    static constexpr std::array<std::uint32_t, 8> trackElementIds
        { 0x5FD3B889, 0x5ED3B6F6, 0x5DD3B563, 0x5CD3B3D0, 0x63D3BED5, 0x62D3BD42, 0x61D3BBAF, 0x60D3BA1C };
};
