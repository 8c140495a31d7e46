/*
 * Builds drum sounds and grooves in memory and packs them with an index into one archive.
 * writeArchive drives it: makePresets picks steps and sample numbers, makeSampleList and
 * makeSampleFiles supply names and audio, and makePackIndex ties them together. The order of
 * sampleKinds is shared by all of these, since a kind's position is also its track, its lane in a
 * groove and its case in synthesise. Sample numbers count from 1 through that order, with 0 for
 * none, so reordering kinds or changing their counts renumbers the sounds.
 */
#pragma once

// The factory sound set, made here: synthesised one-shot drum samples (kicks, snares, hats,
// claps, toms, percussion and effects) and grooves for every genre at every complexity
// level, written as the pack archive that the first run downloads and installs.
//
// Everything is computed from fixed seeds, so two runs write the same bytes.

#include "TQConstants.h"
#include "TQPaths.h"
#include "TQPresetLibraryWriter.h"
#include "tqkZip.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <array>
#include <cmath>
#include <vector>

namespace tqfactory
{

inline constexpr double sampleRate = 44100.0;
inline constexpr float peakLevel = 0.891f;           // -1 dBFS
inline constexpr int fadeInSamples = 32;             // under a millisecond: keeps the attack, loses the click
inline constexpr int fadeOutSamples = 441;           // 10 ms to silence
inline constexpr int variantsPerKind = 24;
inline constexpr char factoryAuthor[] = "Ostrovane";

/** One kind of sample: its file-name stem and the track it usually plays on. */
struct SampleKind
{
    const char* stem;
    // Must be above zero: makePresets takes a remainder by it. It also sets how finely synthesise
    // spreads its settings across the kind.
    int count;
};

/** The kinds in track order: kick, snare, closed hat, open hat, clap, tom, percussion, effect. */
inline constexpr std::array<SampleKind, 8> sampleKinds {{
    { "Kick", variantsPerKind }, { "Snare", variantsPerKind }, { "Closed Hat", variantsPerKind / 2 },
    { "Open Hat", variantsPerKind / 2 }, { "Clap", variantsPerKind }, { "Tom", variantsPerKind },
    { "Perc", variantsPerKind }, { "FX", variantsPerKind } }};

// Six kinds of 24 and two hats of 12 give 168.
inline constexpr int totalSamples()
{
    int n = 0;
    for (const auto& k : sampleKinds)
        n += k.count;
    return n;
}

//==============================================================================
/** A small state-variable filter for shaping noise. */
struct Svf
{
    // Both values carry over from one audio sample to the next, so a filter has to be declared
    // outside the sample loop.
    double low = 0, band = 0;
    // f sets how far the state moves per step; q is the damping, so a smaller q rings more.
    double f = 0.1, q = 0.5;

    // The cap at a sixth of the sample rate, 7350 Hz, holds f at or below 2 * sin (pi / 6) = 1,
    // which keeps the filter stable. The state isn't touched, so the cutoff can be moved on every
    // sample.
    void set (double cutoff, double damping) { f = 2.0 * std::sin (juce::MathConstants<double>::pi * juce::jmin (cutoff, sampleRate / 6.0) / sampleRate); q = damping; }
    // This and the two methods below each advance the filter by one step. Call just one of them
    // per sample, or the filter runs at double speed.
    double high (double in)   { process (in); return in - low - q * band; }
    double bp (double in)     { process (in); return band; }
    double lp (double in)     { process (in); return low; }
    // Order matters: low moves first using the old band, then band uses the new low. Updating both
    // from old values would make the filter less stable.
    void process (double in)  { low += f * band; band += f * (in - low - q * band); }
};

/** Peak-normalises and fades the ends of a one-shot so that it starts and stops at silence. */
inline void finish (juce::AudioBuffer<float>& b)
{
    // The buffer is taken to be mono: fades and peak look at channel 0 only.
    auto* d = b.getWritePointer (0);
    const int n = b.getNumSamples();

    // A raised cosine: factor 0 at i = 0, 0.5 at i = 16, and just under 1 at i = 31. The jmin
    // keeps a very short buffer from being overrun.
    for (int i = 0; i < juce::jmin (fadeInSamples, n); ++i)
        d[i] *= (float) (0.5 - 0.5 * std::cos (juce::MathConstants<double>::pi * i / fadeInSamples));

    // The same curve mirrored from the end, so the very last sample is multiplied by 0.
    for (int i = 0; i < juce::jmin (fadeOutSamples, n); ++i)
        d[n - 1 - i] *= (float) (0.5 - 0.5 * std::cos (juce::MathConstants<double>::pi * i / fadeOutSamples));

    // Measured after the fades, because they may have lowered the loudest sample; measuring
    // earlier could leave the result below the target level.
    const float peak = b.getMagnitude (0, 0, n);

    // A silent buffer has no peak to divide by and stays silent.
    if (peak > 0.0f)
        b.applyGain (peakLevel / peak);
}

/** Sample v of kind k (index into sampleKinds); v also picks the character within the kind. */
inline juce::AudioBuffer<float> synthesise (int kind, int v, juce::Random& rng)
{
    using juce::MathConstants;
    const double twoPi = MathConstants<double>::twoPi;
    // For a kick, v = 0 gives 0 and v = 23 gives 1. The jmax avoids dividing by zero for a kind
    // with one variant.
    const double u = (double) v / (double) juce::jmax (1, sampleKinds[(size_t) kind].count - 1);   // 0 .. 1 across the kind
    // Between 0.9 and 1.1, drawn once before the loop so that it holds for the whole sound. As the
    // first draw, it also fixes where the noise sequence starts.
    const double jitter = 0.9 + 0.2 * rng.nextDouble();
    // Lengths in seconds, indexed by kind. The shortest, a closed hat at 0.05 s, is about 2205
    // samples, far longer than both fades together, so they don't overlap.
    const double lengths[] = { 0.35 + 0.5 * u, 0.18 + 0.25 * u, 0.05 + 0.08 * u, 0.25 + 0.6 * u, 0.25 + 0.25 * u,
                               0.3 + 0.5 * u, 0.08 + 0.3 * u, 0.4 + 1.2 * u };
    const int n = (int) (lengths[kind] * sampleRate);
    juce::AudioBuffer<float> b (1, n);
    auto* d = b.getWritePointer (0);
    // Phases are accumulated sample by sample instead of computed from t, so a moving pitch bends
    // smoothly without jumps. They are in radians, except in the two-square percussion case, where
    // they count cycles.
    double phase = 0.0, phase2 = 0.0;
    Svf f1, f2;
    std::array<double, 6> metal {};
    // The ratios aren't whole numbers, so the partials don't fuse into one musical pitch and sound
    // metallic.
    const std::array<double, 6> ratios { 1.0, 1.342, 1.2312, 1.6532, 1.9523, 2.1523 };

    for (int i = 0; i < n; ++i)
    {
        const double t = i / sampleRate;
        const double noise = rng.nextDouble() * 2.0 - 1.0;
        double s = 0.0;

        switch (kind)
        {
            case 0:   // kick: a falling sine, a click, sometimes driven
            {
                // fmod makes a sawtooth that climbs from 40 towards 65 Hz seven times across the
                // kind, so neighbouring variants differ clearly. At u = 0.5 it gives 40 + 25 * 0.5
                // = 52.5 Hz.
                const double base = 40.0 + 25.0 * std::fmod (u * 7.0, 1.0);
                const double sweep = (80.0 + 160.0 * u) * jitter;
                // The pitch starts at base + sweep and falls to base. With v = 0 and a jitter of 1
                // that is 120 Hz dropping to 40 Hz; higher variants start further up and fall more
                // slowly.
                phase += twoPi * (base + sweep * std::exp (-t * (25.0 + 30.0 * (1.0 - u)))) / sampleRate;
                s = std::sin (phase) * std::exp (-t * (4.0 + 6.0 * (1.0 - u)));
                f1.set (3000.0, 0.7);
                // The click fades to about a third in 2.5 ms and is doubled on every third
                // variant.
                s += 0.3 * f1.bp (noise) * std::exp (-t * 400.0) * (v % 3 == 0 ? 2.0 : 1.0);
                // Variants 1, 5, 9 and so on are driven: tanh flattens the peaks and bounds the
                // result to between -1 and 1.
                if (v % 4 == 1) s = std::tanh (s * 3.0);
                break;
            }
            case 1:   // snare: body tone and filtered noise
            {
                const double tone = (150.0 + 120.0 * u) * jitter;
                // The first tone starts half as high again and settles quickly, while the second
                // stays at 1.5 times the base pitch.
                phase += twoPi * tone * (1.0 + 0.5 * std::exp (-t * 60.0)) / sampleRate;
                phase2 += twoPi * tone * 1.5 / sampleRate;
                f1.set (1500.0 + 4000.0 * std::fmod (u * 3.0, 1.0), 0.6);
                // The tone always fades at rate 30, the noise at 32 for the first variant and 12
                // for the last, so later variants have a longer noise tail.
                s = (0.5 * std::sin (phase) + 0.25 * std::sin (phase2)) * std::exp (-t * 30.0)
                  + (0.4 + 0.4 * u) * f1.high (noise) * std::exp (-t * (12.0 + 20.0 * (1.0 - u)));
                break;
            }
            case 2:   // closed hat, case 3 open hat: six square partials and noise, high-passed
            case 3:
            {
                const double fundamental = (300.0 + 200.0 * u) * jitter;
                double m = 0.0;
                for (size_t p = 0; p < metal.size(); ++p)
                {
                    // Phase counted in cycles, so the fractional part alone decides which half of
                    // the square wave is playing.
                    metal[p] += fundamental * ratios[p] / sampleRate;
                    // Six values of plus or minus 1 add up to between -6 and 6, hence the division
                    // by 6 below.
                    m += (std::fmod (metal[p], 1.0) < 0.5 ? 1.0 : -1.0);
                }
                // The filter's cap of 7350 Hz takes over once u passes 0.175, so the later
                // variants share one cutoff.
                f1.set (7000.0 + 2000.0 * u, 0.5);
                f2.set (6000.0, 0.5);
                // The decay rate is the main difference between the hats: 60 down to 30 for
                // closed, 8 down to 3 for open.
                const double decay = kind == 2 ? 60.0 - 30.0 * u : 8.0 - 5.0 * u;
                s = (0.5 * f1.high (m / 6.0) + 0.5 * f2.high (noise)) * std::exp (-t * decay);
                break;
            }
            case 4:   // clap: bursts of band-passed noise, then a tail
            {
                f1.set (1000.0 + 800.0 * u, 0.4);
                const double spacing = 0.008 + 0.006 * u;
                const int bursts = 3 + v % 3;
                // fmod restarts the envelope at 1 for each burst. With v = 0 there are three
                // bursts 8 ms apart, and at 24 ms the tail starts again from 1 and fades at rate
                // 18.
                const double env = t < spacing * bursts ? std::exp (-std::fmod (t, spacing) * 350.0)
                                                        : std::exp (-(t - spacing * bursts) * (10.0 + 8.0 * (1.0 - u)));
                s = f1.bp (noise) * env * 3.0;
                break;
            }
            case 5:   // tom: a slower falling sine with a little noise
            {
                // Pitch runs downwards across the kind, from 310 Hz for the first variant to 70 Hz
                // for the last before jitter, while the length grows.
                const double pitch = (70.0 + 240.0 * (1.0 - u)) * jitter;
                phase += twoPi * pitch * (1.0 + 0.6 * std::exp (-t * 15.0)) / sampleRate;
                f1.set (pitch * 4.0, 0.8);
                s = std::sin (phase) * std::exp (-t * (5.0 + 4.0 * u)) + 0.1 * f1.bp (noise) * std::exp (-t * 40.0);
                break;
            }
            case 6:   // percussion: bells, blocks, cowbells, shakers, congas and rims in turn
            {
                // With 24 variants, each of the six sounds comes up four times, at a different u
                // each time.
                switch (v % 6)
                {
                    case 0:  phase += twoPi * (600.0 + 500.0 * u) / sampleRate;
                             // The overtones multiply the phase, which works because it's never
                             // wrapped; wrapping it at a full turn would make the 2.76 and 5.4
                             // partials jump.
                             s = (std::sin (phase) + 0.5 * std::sin (phase * 2.76) + 0.25 * std::sin (phase * 5.4)) * std::exp (-t * 12.0); break;
                    case 1:  phase += twoPi * (800.0 + 900.0 * u) / sampleRate;
                             s = std::sin (phase) * std::exp (-t * 60.0); break;
                    // Here the phases count cycles, with no factor of two pi, because the square
                    // waves below look at the fractional part.
                    case 2:  phase += (540.0 + 100.0 * u) / sampleRate; phase2 += (800.0 + 150.0 * u) / sampleRate;
                             f1.set (2000.0, 0.5);
                             s = f1.bp ((std::fmod (phase, 1.0) < 0.5 ? 1.0 : -1.0) + (std::fmod (phase2, 1.0) < 0.5 ? 1.0 : -1.0)) * std::exp (-t * 14.0); break;
                    case 3:  f1.set (8000.0, 0.5);
                             // Half a sine over the sound's length: it swells from silence to the
                             // middle and dies away again.
                             s = f1.high (noise) * std::sin (MathConstants<double>::pi * juce::jmin (1.0, t / (n / sampleRate))); break;
                    case 4:  phase += twoPi * (180.0 + 250.0 * u) * (1.0 + 0.3 * std::exp (-t * 30.0)) / sampleRate;
                             s = std::sin (phase) * std::exp (-t * 18.0); break;
                    default: phase += twoPi * (1200.0 + 600.0 * u) / sampleRate; f1.set (3000.0, 0.5);
                             s = (0.6 * std::sin (phase) + f1.bp (noise)) * std::exp (-t * 80.0); break;
                }
                break;
            }
            default:  // effects: sweeps, zaps, risers, impacts
            {
                const double len = n / sampleRate;
                switch (v % 4)
                {
                    // The cutoff rises from 200 Hz in a straight line and is held at 7350 Hz by
                    // the filter's cap from about 89 percent of the length.
                    case 0:  f1.set (200.0 + 8000.0 * t / len, 0.3);
                             s = f1.bp (noise) * std::sin (MathConstants<double>::pi * t / len); break;
                    // The pitch drops from 2060 Hz towards 60 Hz, faster for higher variants.
                    case 1:  phase += twoPi * (2000.0 * std::exp (-t * (20.0 + 30.0 * u)) + 60.0) / sampleRate;
                             s = std::sin (phase) * std::exp (-t * 6.0); break;
                    case 2:  phase += twoPi * (100.0 + 900.0 * t / len) / sampleRate;
                             // The squared ramp is at a quarter of its height halfway through and
                             // loudest at the end, where the fade-out in finish closes it.
                             s = (std::sin (phase) + 0.3 * noise) * std::pow (t / len, 2.0); break;
                    default: phase += twoPi * (35.0 + 20.0 * u) / sampleRate; f1.set (500.0, 0.7);
                             s = (std::sin (phase) + 0.7 * f1.lp (noise)) * std::exp (-t * 3.0); break;
                }
                break;
            }
        }

        d[i] = (float) s;
    }

    // Values beyond 1 are harmless in the loop: the buffer holds floats, and finish scales it
    // before the 16-bit files are written.
    finish (b);
    return b;
}

/** The file name of sample v of a kind: "Kick 07.wav". */
inline juce::String sampleFileName (int kind, int v)
{
    // v counts from 0 and the name from 1, so v = 6 gives 07.
    return juce::String (sampleKinds[(size_t) kind].stem) + " " + juce::String (v + 1).paddedLeft ('0', 2) + ".wav";
}

//==============================================================================
/** A rhythm family: where each of the eight tracks plays over two bars of sixteenths. A digit
    is the lowest intensity (1 to 5) at which that step plays; '.' never plays. */
struct GrooveFamily
{
    const char* name;
    double swing;                      // the tracks' shuffle, 0 to 100
    // makePresets reads TQTrackBase::numSteps characters from each lane without checking its
    // length, so a lane must be at least that long.
    std::array<const char*, 8> lanes;  // kick, snare, closed hat, open hat, clap, tom, percussion, effect
    // Left out of a row it stays false; of the families below only Trap sets it.
    bool hatRolls = false;             // ratchets on the hats at high intensity
};

// Built on the first call and shared by reference afterwards. The positions are the numbers that
// familyOfGenre returns, so insert or reorder rows only together with that function.
inline const std::array<GrooveFamily, 10>& grooveFamilies()
{
    static const std::array<GrooveFamily, 10> families {{
        { "Four", 0.0, {
            "1...1...1...1...1...1...1...1...",
            "..........................4.5.5.",
            "3.5.3.5.3.5.3.5.3.5.3.5.3.5.3.5.",
            "..2...2...2...2...2...2...2...2.",
            "....2.......2.......2.......2...",
            "................................",
            "...4..4....4..5....4..4....4.55.",
            "1..............................." } },
        { "Backbeat", 0.0, {
            "1.....1.1.......1.....1.1..4....",
            "....1.......1.......1.......1.3.",
            "2.2.2.2.2.2.2.2.2.2.2.2.2.2.2...",
            "..............4.............3...",
            "............5.......5.......5...",
            "........................4.4.5.5.",
            "..5...5...5...5...5...5...5...5.",
            "1..............................." } },
        { "Boom Bap", 35.0, {
            "1.....1...1.....1.....1..4.1....",
            "....1.......1.......1.......1..5",
            "2.2.2.2.2.2.2.2.2.2.2.2.2.2.2.2.",
            "..........4.................4...",
            "....5.......................5...",
            "................................",
            "...3.......3.......3......5.3...",
            "................................" } },
        { "Trap", 0.0, {
            "1......1..1.......1..1....4.....",
            "........1...............1.......",
            "2.2.2.2.2.2.2.2.2.2.2.2.2.2.2.2.",
            "......................4.........",
            "........2...............2.......",
            "............................5.5.",
            "...4.......4.......4.......4....",
            "1..............................." }, true },
        { "Breakbeat", 10.0, {
            "1.........1.......1.1.....4.....",
            "....1..4.1..1..4....1..5.1..1...",
            "2.2.2.2.2.2.2.2.2.2.2.2.2.2.2.2.",
            "..........3...............3.....",
            "............................5...",
            "..........................5.5...",
            ".3.....3.......3.3.....3.......3",
            "1..............................." } },
        { "Half Time", 0.0, {
            "1.........1.....1..4......1.....",
            "........1...............1.......",
            "2...2...2...2...2...2...2...2.5.",
            "..3.......3.......3.......3.....",
            "........5...............5.......",
            "................................",
            "....4.......4.......4.......4..5",
            "1..............................." } },
        { "One Drop", 20.0, {
            "........1...............1.......",
            "........2.......4.......2.....5.",
            "2.2.2.2.2.2.2.2.2.2.2.2.2.2.2.2.",
            "..3...3...3...3...3...3...3...3.",
            "................................",
            "............................4.4.",
            "...4.......4.......4.......4....",
            "1..............................." } },
        { "Clave", 0.0, {
            "1..3....1..3....1..3....1..3....",
            "......4..........4.........4....",
            "3.2.2.3.2.2.3.2.3.2.2.3.2.2.3.2.",
            "................................",
            "1..1...1..1.1...1..1...1..1.1...",
            "....3.3...4.........3.3...4.5.5.",
            "..2...2...2...2...2...2...2...2.",
            "................................" } },
        { "Swing", 60.0, {
            "1...............1...............",
            "......3..5....3.......3..5....3.",
            "1.....2.1...1.....2.1...1.....2.",
            "................................",
            "....2.......2.......2.......2...",
            "............................4.4.",
            "................................",
            "1..............................." } },
        { "Sparse", 0.0, {
            "1...........................1...",
            "................2...............",
            "....3.......3.......3.......3...",
            "..........4...............4.....",
            "................................",
            "........2.......................",
            ".....3.........5.....3.........5",
            "1..............................." } },
    }};
    return families;
}

/** The family of each genre tag (index into genreNames; 0 is unused). */
inline int familyOfGenre (int genre)
{
    // Tags are compared whole and case-sensitively, so "Drum & Bass" isn't caught by "Bass" in an
    // earlier list. The genre must be a valid index into genreNames.
    const juce::String g (genreNames[(size_t) genre]);

    for (auto* n : { "Ambient", "Drone", "New Age", "Classical", "Soundtrack", "Experimental", "Glitch", "Minimal", "Chill Out" })
        if (g == n) return 9;
    for (auto* n : { "Jazz", "Blues", "Bluegrass", "Americana", "Gospel", "Soul", "Country" })
        if (g == n) return 8;
    for (auto* n : { "Afro", "Bossa Nova", "Flamenco", "Latin", "Tribal", "World", "Tropical", "Balkan Music", "Folk" })
        if (g == n) return 7;
    for (auto* n : { "Reggae", "Dub", "Ska", "Caribbean" })
        if (g == n) return 6;
    for (auto* n : { "Dubstep", "Grime", "Future", "Bass", "Neuro", "Trip Hop" })
        if (g == n) return 5;
    for (auto* n : { "Breakbeat", "Breaks", "Broken Beat", "Drum & Bass", "Jungle", "IDM", "Bit Music", "Garage", "Hardcore" })
        if (g == n) return 4;
    for (auto* n : { "Trap", "Urban" })
        if (g == n) return 3;
    for (auto* n : { "Hip Hop", "Lo-Fi", "Funk", "R&B", "Downtempo" })
        if (g == n) return 2;
    for (auto* n : { "Rock", "Pop", "Punk", "Metal", "Indie", "Industrial" })
        if (g == n) return 1;

    // A new or respelled genre that appears in no list also lands here without any warning.
    return 0;   // house, techno, disco, dance, EDM, trance, electro and the rest of the club music
}

//==============================================================================
/** One factory preset: its name, content and the sample number (1-based, 0 none) per track. */
struct FactoryPreset
{
    juce::String name;
    // The sample paths in here are filled in by writeArchive, on its own copy, from the numbers
    // below.
    tqtest::PresetContent content;
    std::array<std::uint16_t, 8> samples {};
};

/** Every factory preset: for each genre a kit (level 0, sounds only) and grooves of rising
    intensity. Sample numbers count the sample list of makeSampleList from 1. */
inline std::vector<FactoryPreset> makePresets()
{
    std::vector<FactoryPreset> presets;
    // One generator serves all presets in turn, and many draws happen only for steps that play.
    // Changing a single lane or condition therefore shifts the random values of the presets after
    // it.
    juce::Random rng (0x7ac7e4a);
    // Indexed by intensity, so factoryPresetsPerGenre must not exceed these six names.
    const char* intensityNames[] = { "Kit", "Intro", "Groove", "Drive", "Peak", "Busy" };
    std::array<int, 8> firstSample {};

    // Running totals give the zero-based start of each kind: 0, 24, 48, 60, 72, 96, 120 and 144.
    for (size_t k = 1; k < sampleKinds.size(); ++k)
        firstSample[k] = firstSample[k - 1] + sampleKinds[k - 1].count;

    for (int genre = 1; genre < (int) genreNames.size(); ++genre)
    {
        const int familyIndex = familyOfGenre (genre);
        const auto& family = grooveFamilies()[(size_t) familyIndex];
        // Finds the next genre in the list that shares this family, or 0 when this is the last
        // one. It becomes a second tag on odd intensities, so those presets belong to two genres.
        const int genreFamilyMate = [&] {
            for (int g = genre + 1; g < (int) genreNames.size(); ++g)
                if (familyOfGenre (g) == familyIndex) return g;
            return 0;
        }();

        for (int intensity = 0; intensity < factoryPresetsPerGenre; ++intensity)
        {
            FactoryPreset p;
            // "Drum & Bass" at intensity 2 becomes "Drum + Bass Groove".
            p.name = juce::String (genreNames[(size_t) genre]).replaceCharacters ("&", "+") + " " + intensityNames[intensity];
            p.content.tags = { (std::uint8_t) genre, (std::uint8_t) (intensity % 2 == 1 ? genreFamilyMate : 0), 0 };
            p.content.complexityPercent = (std::uint8_t) (intensity * 20);

            for (size_t t = 0; t < 8; ++t)
            {
                auto& track = p.content.tracks[t];
                const auto* lane = family.lanes[t];
                const int kindCount = sampleKinds[t].count;
                // The remainder keeps the choice within the track's own kind, and the leading 1
                // makes it a sample number. For genre 1, intensity 0 and the snare track, 7 + 0 +
                // 5 plus a draw of 0 to 2 gives 12 to 14, so the number is 37 to 39.
                p.samples[t] = (std::uint16_t) (1 + firstSample[t] + (genre * 7 + intensity * 3 + (int) t * 5 + rng.nextInt (3)) % kindCount);
                track.shuffle = family.swing;
                track.noteLength = 7;

                for (int s = 0; s < TQTrackBase::numSteps; ++s)
                {
                    const char c = lane[s];
                    auto& step = track.steps[(size_t) s];

                    // The busiest grooves run sixteenths on the hats and eighths on the percussion.
                    const bool busyFill = intensity >= 5 && ((t == 2) || (t == 6 && s % 2 == 0));

                    // A step plays once the intensity reaches its digit, so intensity 2 plays the
                    // 1s and 2s. The lowest digit is 1, which leaves intensity 0 with no active
                    // steps.
                    if (! busyFill && (c < '1' || c > '9' || (c - '0') > intensity))
                        continue;

                    step.active = true;

                    // Accents on the beat, softer off it; the busier the groove the more it moves.
                    const bool onBeat = s % 4 == 0;
                    // Beats get 110 and the other steps 78 to 93. Below intensity 3 the step keeps
                    // its default volume.
                    if (intensity >= 3)
                        step.volume = (std::uint8_t) (onBeat ? 110 : 78 + rng.nextInt (16));
                    // Gives 57, 60 or 63.
                    if (intensity >= 4 && (t == 2 || t == 5 || t == 6))
                        step.pitch = (std::uint8_t) (57 + 3 * rng.nextInt (3));
                    // Spreads these tracks between -15 and 15.
                    if (intensity >= 5 && (t == 2 || t == 6))
                        step.pan = (std::int8_t) (rng.nextInt (31) - 15);
                    // Hits steps 6, 14, 22 and 30, where the density alternates between 1 and 2.
                    if (family.hatRolls && t == 2 && intensity >= 4 && (s % 8 == 6))
                        step.density = (std::uint8_t) (1 + (s / 8) % 2);
                    // Steps that exist only through the fill drop to 55 to 70, so the written
                    // pattern stands out. This has to follow the accents, since it overwrites
                    // their volume.
                    if (busyFill && (c < '1' || c > '9'))
                        step.volume = (std::uint8_t) (55 + rng.nextInt (16));
                    // Also replaces the accent set above, and applies only to families with swing.
                    if (t == 1 && ! onBeat && intensity >= 3 && family.swing > 0.0)
                        step.volume = 60;   // ghost notes
                }
            }

            // Worked out from the finished steps, so it must come after the track loop.
            p.content.level = tqtest::PresetLibraryWriter::levelOf (p.content.tracks);
            presets.push_back (std::move (p));
        }
    }

    return presets;
}

/** The sample file names in sample-number order. */
inline std::vector<juce::String> makeSampleList()
{
    std::vector<juce::String> names;

    // Kind first, then variant, the same order as firstSample and sampleKindAndVariant; sample
    // number n sits at position n - 1.
    for (size_t k = 0; k < sampleKinds.size(); ++k)
        for (int v = 0; v < sampleKinds[k].count; ++v)
            names.push_back (sampleFileName ((int) k, v));

    return names;
}

/** The sample behind a sample number (1-based): its kind and variant. */
inline std::pair<int, int> sampleKindAndVariant (int index)
{
    // The index is used as zero-based, as makeSampleFiles passes it. Each pass takes off a whole
    // kind: 50 becomes 26, then 2, which is variant 2 of the closed hat.
    for (size_t k = 0; k < sampleKinds.size(); ++k)
    {
        if (index < sampleKinds[k].count)
            return { (int) k, index };

        index -= sampleKinds[k].count;
    }

    // An index past the last sample falls back to the first kick.
    return { 0, 0 };
}

/** All samples as 16-bit mono WAV files in memory, in sample-number order. */
inline std::vector<juce::MemoryBlock> makeSampleFiles()
{
    std::vector<juce::MemoryBlock> files;
    juce::WavAudioFormat wav;

    for (int i = 0; i < totalSamples(); ++i)
    {
        const auto [kind, v] = sampleKindAndVariant (i);
        // Each sample has its own seed, so changing how one sound draws random numbers leaves the
        // others alone. The seed follows the position, though, so inserting a sample changes the
        // noise of those after it.
        juce::Random rng (0x5eed0000 + i);
        const auto buffer = synthesise (kind, v, rng);
        juce::MemoryBlock block;

        {
            // The writer owns the stream once it has been created; if creation fails, the stream
            // is still ours to delete. The inner scope destroys the writer before the block is
            // moved, because only then are the WAV header and block size final.
            auto* stream = new juce::MemoryOutputStream (block, false);
            std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (stream, sampleRate, 1, 16, {}, 0));

            if (writer == nullptr)
                delete stream;
            else
                writer->writeFromAudioSampleBuffer (buffer, 0, buffer.getNumSamples());
        }

        files.push_back (std::move (block));
    }

    return files;
}

//==============================================================================
/** The pack index "packV4.tqx" of the factory sound set. */
inline juce::MemoryBlock makePackIndex (const std::vector<FactoryPreset>& presets, const std::vector<juce::String>& sampleNames)
{
    juce::MemoryOutputStream out;

    {
        tqk::Writer w (out);
        w.write (0x76D28A1A, (std::uint8_t) 1);
        w.write (0x8D39BDE6, juce::String (factorySoundsetName));
        w.write (0x4F7ABA56, juce::String (factoryAuthor));
        w.write (0x346F3B69, juce::String ("The grooves and sounds that come with Tactera 4."));
        w.writeList (0x35713697, [&presets] (size_t i)
        {
            const auto& s = presets[i].samples;
            // These numbers point into the sample name list written further down, counting from 1.
            return std::make_tuple (presets[i].name, s[0], s[1], s[2], s[3], s[4], s[5], s[6], s[7]);
        }, presets.size());
        // Sixteen bits, so the count must stay below 65536.
        w.write (0xDD59C622, (std::uint16_t) presets.size());
        w.write (0x5C26F3BC, sampleNames);
        w.finish();
    }

    return out.getMemoryBlock();
}

/** Writes the whole archive: index, samples, presets (stored entries). False on failure. */
inline bool writeArchive (const juce::File& target)
{
    const auto presets = makePresets();
    const auto sampleNames = makeSampleList();
    // The archive entries hold functions that open their data later, while the zip is written.
    // Shared ownership keeps the blocks alive until then, and the streams read them in place
    // without copying.
    auto samples = std::make_shared<std::vector<juce::MemoryBlock>> (makeSampleFiles());
    auto index = std::make_shared<juce::MemoryBlock> (makePackIndex (presets, sampleNames));
    auto presetFiles = std::make_shared<std::vector<juce::MemoryBlock>>();
    const auto scratch = juce::File::createTempFile (".tqp");

    // Taken by copy, because the sample paths are filled in here and the original list is const.
    for (auto p : presets)
    {
        for (size_t t = 0; t < 8; ++t)
            if (p.samples[t] != 0)
                p.content.tracks[t].samplePath = juce::String (factorySamplesFolderName) + "/" + sampleNames[(size_t) p.samples[t] - 1];

        if (! tqtest::PresetLibraryWriter::writePreset (scratch, p.content))
            return false;

        juce::MemoryBlock block;
        scratch.loadFileAsData (block);
        presetFiles->push_back (std::move (block));
    }

    scratch.deleteFile();

    // A fixed date keeps the archive's bytes the same from build to build.
    const juce::int64 date = juce::Time (2026, 0, 1, 0, 0).toMilliseconds();
    tqk::ZipWriter zip;
    zip.addEntry ([index] { return std::make_unique<juce::MemoryInputStream> (*index, false); }, 0, packIndexFileName, date);

    // Entry names count from 0 while the index counts samples from 1, so sample number 1 is stored
    // as s0.
    for (size_t i = 0; i < samples->size(); ++i)
        zip.addEntry ([samples, i] { return std::make_unique<juce::MemoryInputStream> ((*samples)[i], false); },
                      0, "_samples/s" + juce::String ((int) i), date);

    // Presets keep the order of the index rows, so p0 belongs to the first row.
    for (size_t i = 0; i < presetFiles->size(); ++i)
        zip.addEntry ([presetFiles, i] { return std::make_unique<juce::MemoryInputStream> ((*presetFiles)[i], false); },
                      0, "_presets/p" + juce::String ((int) i) + presetExtension, date);

    // The temporary file is created next to the target, so the folder has to exist first.
    target.getParentDirectory().createDirectory();
    juce::TemporaryFile temp (target);

    {
        // The scope closes the stream before the temporary file replaces the target; an open file
        // can't be replaced on Windows.
        juce::FileOutputStream out (temp.getFile());

        if (! out.openedOk() || ! zip.writeToStream (out, (double*) nullptr))
            return false;

        // Buffered bytes may fail to reach the disk only now, so the status is checked after the
        // flush.
        out.flush();

        if (out.getStatus().failed())
            return false;
    }

    // The target is replaced only once the whole archive has been written, so the earlier failure
    // returns leave an existing file untouched.
    return temp.overwriteTargetFileWithTemporary();
}

} // namespace tqfactory
