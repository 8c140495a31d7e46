#pragma once

// Writes preset libraries for tests, benchmarks and the library tool: synthesised drum
// samples (kicks, snares, hats, claps, toms, percussion) and preset files whose patterns,
// complexity levels, genre tags and smart marks vary, all in the program's own formats.

#include "TQPaths.h"
#include "TQPresetManager.h"
#include "TQTrackBase.h"
#include "TQTrackState.h"
#include "tqkWriter.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <array>
#include <cmath>
#include <functional>
#include <vector>

namespace tqtest
{

/** One track of a preset file as the writer stores it. */
struct PresetTrack
{
    TQTrackBase::Pattern steps {};
    TQTrackRange range;
    std::uint8_t noteLength = 7;                                   // a straight sixteenth
    double shuffle = 0.0;                                          // 0 to 100; stored only when set
    float volume = 0.9f;                                           // the track's volume; stored only when not the default
    TQTrackBase::JoinGroups joinGroups = TQTrackBase::defaultJoinGroups;
    juce::String samplePath;                                       // as stored: relative to the library root, "/" separated
    bool writeJoinGroups = true;

    PresetTrack()
    {
        for (int i = 0; i < TQTrackBase::numSteps; ++i)
            steps[(size_t) i].joinStart = steps[(size_t) i].joinEnd = (std::uint8_t) i;
    }
};

/** The parts of a preset file. */
struct PresetContent
{
    TQPresetManager::Tags tags { 0, 0, 0 };
    std::uint8_t level = 1;
    std::array<PresetTrack, 8> tracks;
    std::uint8_t complexityPercent = 40;
    int omitTrack = -1;            // a track container left out (damaged presets)
    bool omitPattern = false;      // the pattern of every track left out
    std::uint8_t formatVersion = 2;   // above 2: a preset of a newer format
};

class PresetLibraryWriter
{
    /** The stored one-byte form of enumerated values, as the engine writes the note length. */
    enum class StoredByte : std::uint8_t {};

public:
    /** Stores a preset file; false when it could not be written. */
    static bool writePreset (const juce::File& file, const PresetContent& content)
    {
        file.getParentDirectory().createDirectory();
        file.deleteFile();
        juce::FileOutputStream out (file);

        if (! out.openedOk())
            return false;

        tqk::Writer w (out);
        w.writeRaw (0x0630D5C9, content.tags);
        w.write (0xE3BEF409, content.level);

        for (size_t t = 0; t < 8; ++t)
        {
            if ((int) t == content.omitTrack)
                continue;

            auto tw = w.beginElement (TQTrackState::trackElementIds[t]);
            writeTrack (tw, content.tracks[t], content.omitPattern);
            tw.endElement();
        }

        w.write (0x30ED670C, 0.9f);
        w.write (0xC2934718, content.complexityPercent);
        w.write (0x13BA397A, juce::String ("Tactera 4"));
        w.write (0x76D28A1A, content.formatVersion);
        w.write (0xF4C12F06, (std::int32_t) 0x40009);
        return w.finish();
    }

    static void writeTrack (tqk::Writer& w, const PresetTrack& track, bool omitPattern)
    {
        using Ids = TQTrackState;
        w.write (Ids::samplePathId, track.samplePath);
        w.write (Ids::quantizationId, (StoredByte) track.noteLength);

        if (track.shuffle != 0.0)
            w.write (Ids::shuffleId, track.shuffle);

        if (track.volume != 0.9f)
            w.write (Ids::volumeId, track.volume);

        w.write (Ids::rangeStartId, track.range.start);
        w.write (Ids::rangeEndId, track.range.end);

        if (track.writeJoinGroups)
            w.writeRaw (Ids::joinGroupsId, track.joinGroups);

        if (! omitPattern)
        {
            auto pw = w.beginElement (Ids::patternId);
            pw.writeArray (Ids::stepArrayId, TQTrackBase::numSteps, [&track] (size_t i, tqk::RecordWriter& r)
            {
                // Only what differs from a default step is stored.
                const auto& s = track.steps[i];
                if (s.active)                   r.write (Ids::stepActiveId, true);
                if (s.density != 0)             r.write (Ids::stepDensityId, s.density);
                if (s.pitch != 60)              r.write (Ids::stepPitchId, s.pitch);
                if (s.flam != 0)                r.write (Ids::stepFlamId, s.flam);
                if (s.volume != 100)            r.write (Ids::stepVolumeId, s.volume);
                if (s.pan != 0)                 r.write (Ids::stepPanId, s.pan);
                if (s.lock)                     r.write (Ids::stepLockId, true);
                if (s.joinStart != (std::uint8_t) i) r.write (Ids::stepJoinStartId, s.joinStart);
                if (s.joinEnd != (std::uint8_t) i)   r.write (Ids::stepJoinEndId, s.joinEnd);
            });
            pw.endElement();
        }

        auto dw = w.beginElement (Ids::diceId);
        dw.endElement();
    }

    //==============================================================================
    /** The kinds of synthesised sample, one folder each under "Factory Samples". */
    static const std::array<const char*, 6>& sampleKinds()
    {
        static const std::array<const char*, 6> kinds { "Kicks", "Snares", "Hats", "Claps", "Toms", "Percussion" };
        return kinds;
    }

    /** Synthesises variants of every kind below the library root's "Factory Samples" and
        returns their stored paths (relative to the root, "/" separated), kind by kind. */
    static std::vector<juce::String> writeSamples (const juce::File& libraryRoot, int variantsPerKind, std::uint32_t seed)
    {
        std::vector<juce::String> paths;
        juce::Random rng ((juce::int64) seed);
        juce::WavAudioFormat wav;

        for (size_t kind = 0; kind < sampleKinds().size(); ++kind)
        {
            const auto folder = libraryRoot.getChildFile (factorySamplesFolderName).getChildFile (sampleKinds()[kind]);
            folder.createDirectory();

            for (int v = 0; v < variantsPerKind; ++v)
            {
                const auto name = juce::String (sampleKinds()[kind]).dropLastCharacters (1) + " " + juce::String (v + 1) + ".wav";
                const auto file = folder.getChildFile (name);
                auto buffer = synthesise ((int) kind, rng);

                file.deleteFile();

                if (auto stream = std::unique_ptr<juce::OutputStream> (file.createOutputStream()))
                {
                    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (stream.get(), sampleRate, 1, 16, {}, 0));

                    if (writer != nullptr)
                    {
                        stream.release();
                        writer->writeFromAudioSampleBuffer (buffer, 0, buffer.getNumSamples());
                    }
                }

                paths.push_back (juce::String (factorySamplesFolderName) + "/" + sampleKinds()[kind] + "/" + name);
            }
        }

        return paths;
    }

    /** One drum sound of the given kind (index into sampleKinds). */
    static juce::AudioBuffer<float> synthesise (int kind, juce::Random& rng)
    {
        const double lengths[] = { 0.45, 0.3, 0.12, 0.35, 0.5, 0.25 };
        const int n = (int) (lengths[kind] * sampleRate);
        juce::AudioBuffer<float> b (1, n);
        auto* d = b.getWritePointer (0);
        const float variation = 0.8f + 0.4f * rng.nextFloat();
        double phase = 0.0;
        float noiseState = 0.0f;

        for (int i = 0; i < n; ++i)
        {
            const double t = i / sampleRate;
            const float noise = rng.nextFloat() * 2.0f - 1.0f;
            float v = 0.0f;

            switch (kind)
            {
                case 0:   // kick: falling sine
                    phase += juce::MathConstants<double>::twoPi * (45.0 + 110.0 * variation * std::exp (-t * 30.0)) / sampleRate;
                    v = (float) (std::sin (phase) * std::exp (-t * 7.0));
                    break;
                case 1:   // snare: tone and noise
                    phase += juce::MathConstants<double>::twoPi * 190.0 * variation / sampleRate;
                    v = (float) (0.5 * std::sin (phase) * std::exp (-t * 25.0) + 0.6 * noise * std::exp (-t * 14.0));
                    break;
                case 2:   // hat: differentiated noise
                    v = (noise - noiseState) * 0.5f * (float) std::exp (-t * 45.0 * variation);
                    noiseState = noise;
                    break;
                case 3:   // clap: noise bursts
                {
                    const double burst = std::fmod (t, 0.011);
                    v = noise * (float) (t < 0.035 ? std::exp (-burst * 300.0) : std::exp (-(t - 0.035) * 12.0)) * 0.7f;
                    break;
                }
                case 4:   // tom: falling sine, slower
                    phase += juce::MathConstants<double>::twoPi * (90.0 + 60.0 * variation * std::exp (-t * 12.0)) / sampleRate;
                    v = (float) (std::sin (phase) * std::exp (-t * 6.0));
                    break;
                default:  // percussion: bell-like pair of partials
                    phase += juce::MathConstants<double>::twoPi * 520.0 * variation / sampleRate;
                    v = (float) ((std::sin (phase) + 0.5 * std::sin (phase * 2.76)) * 0.5 * std::exp (-t * 18.0));
                    break;
            }

            d[i] = juce::jlimit (-1.0f, 1.0f, v * 0.9f);
        }

        return b;
    }

    //==============================================================================
    /** A random pattern; activeSteps of the 32 are on, with variety growing with detail. */
    static TQTrackBase::Pattern randomPattern (juce::Random& rng, int activeSteps, bool detailed)
    {
        PresetTrack t;
        auto steps = t.steps;

        for (int placed = 0; placed < activeSteps;)
        {
            auto& s = steps[(size_t) rng.nextInt (TQTrackBase::numSteps)];

            if (s.active)
                continue;

            s.active = true;
            ++placed;

            if (detailed)
            {
                s.pitch = (std::uint8_t) (57 + rng.nextInt (7));
                s.density = (std::uint8_t) rng.nextInt (3);
                s.volume = (std::uint8_t) (70 + rng.nextInt (58));
                s.pan = (std::int8_t) (rng.nextInt (41) - 20);
            }
        }

        return steps;
    }

    /** The level stored in a preset of these tracks, as the program computes it. */
    static std::uint8_t levelOf (const std::array<PresetTrack, 8>& tracks)
    {
        std::array<std::uint8_t, 8> scores {};

        for (size_t i = 0; i < 8; ++i)
            scores[i] = TQTrackBase::computeComplexity (tracks[i].steps, tracks[i].range);

        return TQPresetManager::presetLevelFromScores (scores);
    }

    struct Summary
    {
        std::vector<juce::String> keys;       // every preset written, in order
        std::vector<juce::String> smart;      // those marked smart
        std::vector<juce::String> favorites;
        std::array<int, 6> perLevel {};       // how many presets of each level
    };

    /** Writes count user presets (names "Groove 0001" ...) over the given sample paths, and a
        "library.tqx" that marks every seventh smart and every eleventh a favourite. */
    static Summary writeLibrary (const juce::File& presetsRoot, const std::vector<juce::String>& samplePaths,
                                 int count, std::uint32_t seed)
    {
        Summary summary;
        juce::Random rng ((juce::int64) seed);
        const auto userFolder = presetsRoot.getChildFile (userPresetsFolderName);
        userFolder.createDirectory();
        presetsRoot.getChildFile (factoryPresetsFolderName).createDirectory();

        for (int n = 0; n < count; ++n)
        {
            PresetContent content;
            const int density = 1 + rng.nextInt (16);   // steps on in the busiest tracks
            const bool detailed = rng.nextBool();

            for (size_t t = 0; t < 8; ++t)
            {
                auto& track = content.tracks[t];
                const int active = juce::jmax (0, density - rng.nextInt (juce::jmax (1, density)));
                track.steps = randomPattern (rng, t < 2 ? density : active, detailed);

                if (! samplePaths.empty())
                {
                    const size_t kinds = sampleKinds().size();
                    const size_t perKind = juce::jmax<size_t> (1, samplePaths.size() / kinds);
                    const size_t base = (t % kinds) * perKind;
                    track.samplePath = samplePaths[juce::jmin (samplePaths.size() - 1, base + (size_t) rng.nextInt ((int) perKind))];
                }
            }

            content.level = levelOf (content.tracks);
            content.tags = randomTags (rng);

            const auto name = "Groove " + juce::String (n + 1).paddedLeft ('0', 4);
            const auto key = "U" + name;

            if (! writePreset (userFolder.getChildFile (name + presetExtension), content))
                continue;

            summary.keys.push_back (key);
            summary.perLevel[juce::jmin<size_t> (5, content.level)]++;

            if (n % 7 == 0)  summary.smart.push_back (key);
            if (n % 11 == 0) summary.favorites.push_back (key);
        }

        writeCatalogue (presetsRoot.getChildFile (presetLibraryIndexFileName), summary.favorites, summary.smart);
        return summary;
    }

    /** Three tag slots: one to three genres, sometimes none, empty slots as 255. */
    static TQPresetManager::Tags randomTags (juce::Random& rng)
    {
        TQPresetManager::Tags tags { 255, 255, 255 };
        const int used = rng.nextInt (4);

        if (used == 0)
            return { 0, 0, 0 };

        for (int i = 0; i < used; ++i)
            tags[(size_t) i] = (std::uint8_t) (1 + rng.nextInt (12));   // a dozen genres keeps the index dense

        return tags;
    }

    /** A catalogue file with the given marks and no packs. */
    static bool writeCatalogue (const juce::File& file, const std::vector<juce::String>& favorites,
                                const std::vector<juce::String>& smart)
    {
        file.deleteFile();
        juce::FileOutputStream out (file);

        if (! out.openedOk())
            return false;

        tqk::Writer w (out);
        w.write (0x76D28A1A, (std::uint8_t) 1);
        w.write (0xCB25031C, false);
        w.write (0x2CA135CD, favorites);
        w.write (0xAE97E7D2, smart);
        w.writeArray (0xEF09EE69, 0, [] (size_t, tqk::RecordWriter&) {});
        return w.finish();
    }

    static constexpr double sampleRate = 44100.0;
};

} // namespace tqtest
