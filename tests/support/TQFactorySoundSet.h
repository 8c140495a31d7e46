#pragma once

// The factory sound set, made here: synthesised one-shot drum samples in several families
// (acoustic kits, drum machines, lo-fi, hand and world percussion, effects) and, for every
// genre, a kit and grooves of rising complexity written from what marks the genre: its meter
// and grid, swing, where kick, snare and backbeat fall, its hats and percussion, and fills at
// the higher levels. Written as the pack archive that the first run downloads and installs.
//
// Everything is computed from fixed seeds and tables, so two runs write the same bytes.

#include "TQGenres.h"
#include "TQPaths.h"
#include "TQPlayhead.h"
#include "TQTrackSettings.h"
#include "TQPresetLibraryWriter.h"
#include "tqkZip.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <set>
#include <vector>

namespace tqfactory
{

inline constexpr double sampleRate = 44100.0;
inline constexpr float peakLevel = 0.891f;           // -1 dBFS
inline constexpr int fadeInSamples = 32;             // under a millisecond: keeps the attack, loses the click
inline constexpr int fadeOutSamples = 441;           // 10 ms to silence
inline constexpr double trimThreshold = 0.0015;      // a tail below this (relative to the peak) is cut
inline constexpr char factoryAuthor[] = "Ostrovane";

/** The loudest a groove may get on the main output, with the default master volume, at the
    reference tempo; the render tests allow up to -1 dBFS. */
inline constexpr double mixTargetPeak = 0.72;        // about -2.9 dBFS
inline constexpr double referenceTempo = 120.0;

//==============================================================================
/** The sample kinds. Each is a family's sound for one role, in a few variants. */
enum Kind
{
    acousticKick, kick808, kick909, lofiKick, hardKick, softKick, bitKick, frameDrum, djembeBass, surdo,
    acousticSnare, brushSnare, rimClick, snare808, snare909, lofiSnare, hardSnare, bitSnare, cajon, djembeSlap, darbukaTek, timbale,
    acousticHat, hat808, hat909, lofiHat, shaker, bitHat,
    acousticOpenHat, openHat808, openHat909, lofiOpenHat,
    ride, rideBell, crash, china, brushSwish, noiseCrash, fingerCymbal,
    clap808, clap909, palmas, snap, lofiClap,
    acousticTom, tom808, synthTom, talkingDrum, tabla, malletTom,
    conga, bongo, tambourine, cowbell, agogo, woodBlock, triangle, guiro, logDrum, bell, darbukaDoum, blip, glitch, bitBlip,
    riser, downlifter, zap, impact, subDrop, noiseSweep, reverseCymbal, crackle, laser, metalHit, chime,
    numKinds
};

struct KindInfo
{
    const char* stem;
    int count;
};

inline constexpr std::array<KindInfo, numKinds> kinds {{
    { "Acoustic Kick", 3 }, { "808 Kick", 3 }, { "909 Kick", 3 }, { "Lo-Fi Kick", 3 }, { "Hard Kick", 2 }, { "Soft Kick", 2 },
    { "Bit Kick", 2 }, { "Frame Drum", 2 }, { "Djembe Bass", 2 }, { "Surdo", 2 },
    { "Acoustic Snare", 3 }, { "Brush Snare", 2 }, { "Rim Click", 2 }, { "808 Snare", 2 }, { "909 Snare", 3 }, { "Lo-Fi Snare", 3 },
    { "Hard Snare", 2 }, { "Bit Snare", 2 }, { "Cajon", 2 }, { "Djembe Slap", 2 }, { "Darbuka Tek", 2 }, { "Timbale", 2 },
    { "Acoustic Hat", 3 }, { "808 Hat", 2 }, { "909 Hat", 2 }, { "Lo-Fi Hat", 2 }, { "Shaker", 3 }, { "Bit Hat", 2 },
    { "Acoustic Open Hat", 2 }, { "808 Open Hat", 2 }, { "909 Open Hat", 2 }, { "Lo-Fi Open Hat", 2 },
    { "Ride", 2 }, { "Ride Bell", 1 }, { "Crash", 2 }, { "China", 1 }, { "Brush Swish", 2 }, { "Noise Crash", 2 }, { "Finger Cymbal", 1 },
    { "808 Clap", 2 }, { "909 Clap", 2 }, { "Palmas", 2 }, { "Snap", 2 }, { "Lo-Fi Clap", 2 },
    { "Acoustic Tom", 3 }, { "808 Tom", 2 }, { "Synth Tom", 2 }, { "Talking Drum", 2 }, { "Tabla", 2 }, { "Mallet Tom", 2 },
    { "Conga", 3 }, { "Bongo", 2 }, { "Tambourine", 2 }, { "Cowbell", 2 }, { "Agogo", 2 }, { "Wood Block", 2 }, { "Triangle", 1 },
    { "Guiro", 1 }, { "Log Drum", 2 }, { "Bell", 2 }, { "Darbuka Doum", 1 }, { "Blip", 2 }, { "Glitch", 2 }, { "Bit Blip", 2 },
    { "Riser", 2 }, { "Downlifter", 2 }, { "Zap", 2 }, { "Impact", 2 }, { "Sub Drop", 2 }, { "Noise Sweep", 1 },
    { "Reverse Cymbal", 1 }, { "Crackle", 1 }, { "Laser", 1 }, { "Metal Hit", 2 }, { "Chime", 1 },
}};

inline constexpr int totalSamples()
{
    int n = 0;
    for (const auto& k : kinds)
        n += k.count;
    return n;
}

/** The number (0-based, in file order) of a kind's first sample. */
inline constexpr int firstSampleOf (int kind)
{
    int n = 0;
    for (int k = 0; k < kind; ++k)
        n += kinds[(size_t) k].count;
    return n;
}

//==============================================================================
/** A small state-variable filter for shaping noise. */
struct Svf
{
    double low = 0, band = 0;
    double f = 0.1, q = 0.5;

    void set (double cutoff, double damping) { f = 2.0 * std::sin (juce::MathConstants<double>::pi * juce::jlimit (10.0, sampleRate / 6.0, cutoff) / sampleRate); q = damping; }
    double high (double in)   { process (in); return in - low - q * band; }
    double bp (double in)     { process (in); return band; }
    double lp (double in)     { process (in); return low; }
    void process (double in)  { low += f * band; band += f * (in - low - q * band); }
};

/** What one synthesised sound is made of; every part is off at zero. */
struct Voice
{
    double length = 0.3;                       // seconds before the tail is trimmed
    double attack = 0.0;                       // seconds of rise (shakers, swells)
    // A tone whose pitch falls from toneStart to toneBase; square for the chip sounds.
    double tone = 0.0, toneBase = 60.0, toneStart = 60.0, toneSweep = 30.0, toneDecay = 8.0;
    double overtone = 0.0, overtoneRatio = 1.5, bend = 0.0;
    bool squareTone = false;
    // Noise, high-passed (mode 0), band-passed (1) or low-passed (2); its cutoff may sweep.
    double noise = 0.0, noiseDecay = 20.0, noiseCutoff = 3000.0, noiseDamping = 0.7, noiseSweep = 0.0;
    int noiseMode = 0;
    // Metal: six square partials at inharmonic ratios, high-passed (hats, cymbals, bells).
    double metal = 0.0, metalBase = 400.0, metalDecay = 20.0, metalCutoff = 7000.0;
    double click = 0.0;                        // a short transient at the start
    int bursts = 0;                            // claps: noise bursts before the tail
    double burstGap = 0.01;
    double crackle = 0.0;                      // density of random ticks
    double drive = 0.0;                        // saturation
    int bits = 0, hold = 1;                    // lo-fi: bit depth and sample-and-hold factor
    double lowpass = 0.0;                      // a final low-pass cutoff, 0 for none
    bool reverse = false;
};

/** The voice of variant v of kind k; u runs from 0 to 1 across the kind's variants. */
inline Voice voiceOf (int k, int v)
{
    const int count = kinds[(size_t) k].count;
    const double u = count > 1 ? (double) v / (double) (count - 1) : 0.5;
    Voice x;

    switch (k)
    {
        // Kicks -------------------------------------------------------------------------
        case acousticKick:  x.length = 0.35; x.tone = 1.0; x.toneBase = 55 + 12 * u; x.toneStart = 130; x.toneSweep = 40; x.toneDecay = 9 + 4 * u;
                            x.overtone = 0.15; x.overtoneRatio = 1.6; x.click = 0.5; x.noise = 0.12; x.noiseMode = 2; x.noiseCutoff = 900; x.noiseDecay = 25; break;
        case kick808:       x.length = 0.55 + 0.3 * u; x.tone = 1.0; x.toneBase = 44 + 8 * u; x.toneStart = 110; x.toneSweep = 18; x.toneDecay = 3.2 + 2 * (1 - u);
                            x.drive = 0.3 + 0.6 * u; break;
        case kick909:       x.length = 0.32; x.tone = 1.0; x.toneBase = 52 + 6 * u; x.toneStart = 260; x.toneSweep = 55; x.toneDecay = 8 + 3 * u;
                            x.click = 0.8; x.noise = 0.15; x.noiseMode = 1; x.noiseCutoff = 3500; x.noiseDecay = 120; x.drive = 0.8; break;
        case lofiKick:      x.length = 0.35; x.tone = 1.0; x.toneBase = 50 + 10 * u; x.toneStart = 150; x.toneSweep = 35; x.toneDecay = 8;
                            x.click = 0.4; x.drive = 2.0; x.bits = 8 - (int) (2 * u); x.hold = 2 + v; x.lowpass = 2500 + 1500 * u; break;
        case hardKick:      x.length = 0.4; x.tone = 1.0; x.toneBase = 48 + 6 * u; x.toneStart = 300; x.toneSweep = 30; x.toneDecay = 6;
                            x.click = 1.0; x.drive = 5.0 + 3 * u; x.lowpass = 6000; break;
        case softKick:      x.length = 0.4; x.tone = 1.0; x.toneBase = 50 + 8 * u; x.toneStart = 85; x.toneSweep = 20; x.toneDecay = 7; x.attack = 0.004; x.lowpass = 400; break;
        case bitKick:       x.length = 0.2; x.tone = 1.0; x.squareTone = true; x.toneBase = 50 + 20 * u; x.toneStart = 400; x.toneSweep = 40; x.toneDecay = 14; x.bits = 4; x.hold = 4; x.lowpass = 3000; break;
        case frameDrum:     x.length = 0.5; x.tone = 1.0; x.toneBase = 75 + 25 * u; x.toneStart = 95 + 25 * u; x.toneSweep = 15; x.toneDecay = 6; x.overtone = 0.4; x.overtoneRatio = 2.3;
                            x.noise = 0.25; x.noiseMode = 1; x.noiseCutoff = 1200; x.noiseDecay = 30; break;
        case djembeBass:    x.length = 0.4; x.tone = 1.0; x.toneBase = 70 + 10 * u; x.toneStart = 110; x.toneSweep = 25; x.toneDecay = 9; x.overtone = 0.3; x.overtoneRatio = 1.9;
                            x.noise = 0.2; x.noiseMode = 2; x.noiseCutoff = 1500; x.noiseDecay = 40; break;
        case surdo:         x.length = 0.7; x.tone = 1.0; x.toneBase = 58 + 8 * u; x.toneStart = 70; x.toneSweep = 10; x.toneDecay = 4; x.overtone = 0.25; x.overtoneRatio = 2.1;
                            x.noise = 0.15; x.noiseMode = 2; x.noiseCutoff = 700; x.noiseDecay = 20; break;
        // Snares and other backbeats ---------------------------------------------------
        case acousticSnare: x.length = 0.3 + 0.1 * u; x.tone = 0.6; x.toneBase = 180 + 40 * u; x.toneStart = 240; x.toneSweep = 50; x.toneDecay = 28; x.overtone = 0.3; x.overtoneRatio = 1.58;
                            x.noise = 0.8; x.noiseCutoff = 1800 + 1500 * u; x.noiseDecay = 14 + 4 * (1 - u); x.click = 0.3; break;
        case brushSnare:    x.length = 0.35; x.attack = 0.012; x.noise = 0.9; x.noiseMode = 1; x.noiseCutoff = 3500 + 1500 * u; x.noiseDamping = 1.2; x.noiseDecay = 10 + 4 * u;
                            x.tone = 0.15; x.toneBase = 200; x.toneStart = 200; x.toneDecay = 30; break;
        case rimClick:      x.length = 0.12; x.tone = 0.8; x.toneBase = 1600 + 600 * u; x.toneStart = 1800 + 600 * u; x.toneDecay = 60; x.overtone = 0.4; x.overtoneRatio = 2.7;
                            x.noise = 0.3; x.noiseMode = 1; x.noiseCutoff = 4000; x.noiseDecay = 90; break;
        case snare808:      x.length = 0.25; x.tone = 0.7; x.toneBase = 180 + 30 * u; x.toneStart = 200 + 30 * u; x.toneDecay = 22; x.overtone = 0.5; x.overtoneRatio = 1.83;
                            x.noise = 0.6; x.noiseCutoff = 4500; x.noiseDecay = 18 + 8 * u; break;
        case snare909:      x.length = 0.3; x.tone = 0.6; x.toneBase = 190 + 40 * u; x.toneStart = 320; x.toneSweep = 70; x.toneDecay = 24; x.overtone = 0.3; x.overtoneRatio = 1.5;
                            x.noise = 1.0; x.noiseCutoff = 2500 + 2500 * u; x.noiseDecay = 11 + 5 * u; x.drive = 0.5; break;
        case lofiSnare:     x.length = 0.3; x.tone = 0.5; x.toneBase = 170 + 50 * u; x.toneStart = 230; x.toneDecay = 26; x.noise = 0.8; x.noiseCutoff = 1500 + 800 * u; x.noiseDecay = 13;
                            x.drive = 1.5; x.bits = 8 - v; x.hold = 3; x.lowpass = 3500 + 1000 * u; break;
        case hardSnare:     x.length = 0.35; x.tone = 0.8; x.toneBase = 200 + 30 * u; x.toneStart = 400; x.toneSweep = 60; x.toneDecay = 18; x.noise = 1.0; x.noiseCutoff = 2000; x.noiseDecay = 9;
                            x.drive = 4.0 + 2 * u; x.click = 0.6; break;
        case bitSnare:      x.length = 0.18; x.noise = 1.0; x.noiseCutoff = 1500 + 2000 * u; x.noiseDecay = 18; x.tone = 0.4; x.squareTone = true; x.toneBase = 220; x.toneStart = 600; x.toneSweep = 60;
                            x.toneDecay = 25; x.bits = 4; x.hold = 6; break;
        case cajon:         x.length = 0.25; x.tone = 0.6; x.toneBase = 160 + 40 * u; x.toneStart = 200; x.toneDecay = 30; x.noise = 0.7; x.noiseMode = 1; x.noiseCutoff = 2500 + 1000 * u;
                            x.noiseDecay = 30; x.click = 0.5; break;
        case djembeSlap:    x.length = 0.2; x.tone = 0.5; x.toneBase = 380 + 80 * u; x.toneStart = 420 + 80 * u; x.toneDecay = 35; x.overtone = 0.4; x.overtoneRatio = 2.2;
                            x.noise = 0.8; x.noiseMode = 1; x.noiseCutoff = 2800; x.noiseDecay = 55; x.click = 0.4; break;
        case darbukaTek:    x.length = 0.15; x.tone = 0.7; x.toneBase = 900 + 300 * u; x.toneStart = 1000 + 300 * u; x.toneDecay = 45; x.overtone = 0.5; x.overtoneRatio = 2.4;
                            x.noise = 0.4; x.noiseMode = 1; x.noiseCutoff = 5000; x.noiseDecay = 80; break;
        case timbale:       x.length = 0.35; x.tone = 0.9; x.toneBase = 480 + 160 * u; x.toneStart = 520 + 160 * u; x.toneDecay = 10; x.overtone = 0.5; x.overtoneRatio = 1.51;
                            x.metal = 0.2; x.metalBase = 900; x.metalDecay = 14; x.noise = 0.3; x.noiseMode = 1; x.noiseCutoff = 3000; x.noiseDecay = 40; break;
        // Hats and shakers -----------------------------------------------------------------
        case acousticHat:   x.length = 0.12; x.metal = 0.6; x.metalBase = 420 + 120 * u; x.metalDecay = 45 - 10 * u; x.metalCutoff = 6500; x.noise = 0.5; x.noiseCutoff = 7000; x.noiseDecay = 50; break;
        case hat808:        x.length = 0.1; x.metal = 1.0; x.metalBase = 540 + 60 * u; x.metalDecay = 55; x.metalCutoff = 7000; x.noise = 0.15; x.noiseCutoff = 7000; x.noiseDecay = 60; break;
        case hat909:        x.length = 0.1; x.metal = 0.4; x.metalBase = 480; x.metalDecay = 50; x.noise = 0.8; x.noiseCutoff = 7000; x.noiseDecay = 45 - 10 * u; break;
        case lofiHat:       x.length = 0.1; x.metal = 0.5; x.metalBase = 450; x.metalDecay = 45; x.noise = 0.5; x.noiseCutoff = 5000; x.noiseDecay = 50; x.bits = 7; x.hold = 2 + v; x.lowpass = 6000; break;
        case shaker:        x.length = 0.12 + 0.04 * u; x.attack = 0.03 + 0.02 * u; x.noise = 1.0; x.noiseMode = 1; x.noiseCutoff = 5000 + 1500 * u; x.noiseDamping = 1.0; x.noiseDecay = 35; break;
        case bitHat:        x.length = 0.06 + 0.04 * u; x.noise = 1.0; x.noiseCutoff = 6000; x.noiseDecay = 60 - 20 * u; x.bits = 3; x.hold = 8; break;
        case acousticOpenHat: x.length = 0.6; x.metal = 0.6; x.metalBase = 430 + 80 * u; x.metalDecay = 7; x.metalCutoff = 6000; x.noise = 0.5; x.noiseCutoff = 6500; x.noiseDecay = 8; break;
        case openHat808:    x.length = 0.5; x.metal = 1.0; x.metalBase = 540 + 60 * u; x.metalDecay = 8 + 4 * u; x.noise = 0.1; x.noiseCutoff = 7000; x.noiseDecay = 10; break;
        case openHat909:    x.length = 0.5; x.metal = 0.4; x.metalBase = 500; x.metalDecay = 9; x.noise = 0.8; x.noiseCutoff = 7000; x.noiseDecay = 7 + 3 * u; break;
        case lofiOpenHat:   x.length = 0.45; x.metal = 0.5; x.metalBase = 450; x.metalDecay = 9; x.noise = 0.5; x.noiseCutoff = 5000; x.noiseDecay = 9; x.bits = 7; x.hold = 3; x.lowpass = 5500; break;
        // Cymbals ---------------------------------------------------------------------------
        case ride:          x.length = 1.0; x.metal = 0.7; x.metalBase = 320 + 60 * u; x.metalDecay = 3.5; x.metalCutoff = 4500; x.noise = 0.35; x.noiseCutoff = 6000; x.noiseDecay = 5;
                            x.click = 0.3; break;
        case rideBell:      x.length = 0.9; x.metal = 1.0; x.metalBase = 700; x.metalDecay = 4; x.metalCutoff = 2500; x.tone = 0.3; x.toneBase = 1400; x.toneStart = 1400; x.toneDecay = 5; break;
        case crash:         x.length = 1.0; x.metal = 0.6; x.metalBase = 380 + 100 * u; x.metalDecay = 3; x.metalCutoff = 5000; x.noise = 0.8; x.noiseCutoff = 4500; x.noiseDecay = 3.5; break;
        case china:         x.length = 0.9; x.metal = 0.9; x.metalBase = 300; x.metalDecay = 4; x.metalCutoff = 3000; x.noise = 0.7; x.noiseCutoff = 3000; x.noiseDecay = 4.5; x.drive = 1.5; break;
        case brushSwish:    x.length = 0.45 + 0.2 * u; x.attack = 0.08 + 0.06 * u; x.noise = 1.0; x.noiseMode = 1; x.noiseCutoff = 4000 + 1500 * u; x.noiseDamping = 1.4; x.noiseDecay = 7; break;
        case noiseCrash:    x.length = 0.9; x.noise = 1.0; x.noiseCutoff = 3000 + 3000 * u; x.noiseDecay = 4; x.metal = 0.2; x.metalBase = 600; x.metalDecay = 4; break;
        case fingerCymbal:  x.length = 0.9; x.tone = 0.6; x.toneBase = 2600; x.toneStart = 2600; x.toneDecay = 4; x.overtone = 0.5; x.overtoneRatio = 2.76; x.metal = 0.3; x.metalBase = 1200; x.metalDecay = 5;
                            x.metalCutoff = 5000; break;
        // Claps and snaps ---------------------------------------------------------------------
        case clap808:       x.length = 0.3; x.noise = 1.0; x.noiseMode = 1; x.noiseCutoff = 1100 + 300 * u; x.noiseDamping = 0.5; x.noiseDecay = 14; x.bursts = 4; x.burstGap = 0.009; break;
        case clap909:       x.length = 0.3; x.noise = 1.0; x.noiseMode = 1; x.noiseCutoff = 1500 + 400 * u; x.noiseDamping = 0.6; x.noiseDecay = 18; x.bursts = 3; x.burstGap = 0.007; x.drive = 0.6; break;
        case palmas:        x.length = 0.22; x.noise = 1.0; x.noiseMode = 1; x.noiseCutoff = 1800 + 500 * u; x.noiseDamping = 0.8; x.noiseDecay = 28; x.bursts = 5 + v; x.burstGap = 0.004; break;
        case snap:          x.length = 0.12; x.noise = 1.0; x.noiseMode = 1; x.noiseCutoff = 2500 + 800 * u; x.noiseDamping = 0.4; x.noiseDecay = 60; x.click = 0.6; break;
        case lofiClap:      x.length = 0.3; x.noise = 1.0; x.noiseMode = 1; x.noiseCutoff = 1200; x.noiseDamping = 0.5; x.noiseDecay = 15; x.bursts = 3; x.burstGap = 0.011; x.bits = 6 + v; x.hold = 3;
                            x.lowpass = 3500; break;
        // Toms -----------------------------------------------------------------------------------
        case acousticTom:   x.length = 0.5; x.tone = 1.0; x.toneBase = 180 - 90 * u; x.toneStart = (180 - 90 * u) * 1.5; x.toneSweep = 18; x.toneDecay = 6 + 2 * (1 - u); x.overtone = 0.25; x.overtoneRatio = 1.6;
                            x.noise = 0.15; x.noiseMode = 1; x.noiseCutoff = 1200; x.noiseDecay = 40; x.click = 0.3; break;
        case tom808:        x.length = 0.5; x.tone = 1.0; x.toneBase = 140 - 50 * u; x.toneStart = (140 - 50 * u) * 1.3; x.toneSweep = 8; x.toneDecay = 5; break;
        case synthTom:      x.length = 0.35; x.tone = 1.0; x.toneBase = 130 - 40 * u; x.toneStart = 400; x.toneSweep = 25; x.toneDecay = 8; x.noise = 0.2; x.noiseMode = 1; x.noiseCutoff = 2000; x.noiseDecay = 30; x.drive = 0.8; break;
        case talkingDrum:   x.length = 0.4; x.tone = 1.0; x.toneBase = 150 + 40 * u; x.toneStart = 150 + 40 * u; x.toneDecay = 7; x.bend = 0.6; x.overtone = 0.3; x.overtoneRatio = 2.0;
                            x.noise = 0.2; x.noiseMode = 1; x.noiseCutoff = 1500; x.noiseDecay = 50; break;
        case tabla:         x.length = 0.5; x.tone = 1.0; x.toneBase = 320 + 120 * u; x.toneStart = 330 + 120 * u; x.toneDecay = 6; x.overtone = 0.7; x.overtoneRatio = 2.0;
                            x.click = 0.4; x.noise = 0.15; x.noiseMode = 1; x.noiseCutoff = 3000; x.noiseDecay = 70; break;
        case malletTom:     x.length = 0.6; x.attack = 0.003; x.tone = 1.0; x.toneBase = 110 - 30 * u; x.toneStart = 120 - 30 * u; x.toneSweep = 10; x.toneDecay = 4; x.overtone = 0.2; x.overtoneRatio = 2.0;
                            x.lowpass = 900; break;
        // Percussion ------------------------------------------------------------------------------
        case conga:         x.length = 0.35; x.tone = 1.0; x.toneBase = 330 - 110 * u; x.toneStart = (330 - 110 * u) * 1.12; x.toneSweep = 30; x.toneDecay = 9; x.overtone = 0.3; x.overtoneRatio = 1.5;
                            x.noise = 0.2; x.noiseMode = 1; x.noiseCutoff = 2000; x.noiseDecay = 70; x.click = 0.2; break;
        case bongo:         x.length = 0.25; x.tone = 1.0; x.toneBase = 520 - 120 * u; x.toneStart = (520 - 120 * u) * 1.1; x.toneSweep = 40; x.toneDecay = 14; x.overtone = 0.3; x.overtoneRatio = 1.7;
                            x.noise = 0.2; x.noiseMode = 1; x.noiseCutoff = 3000; x.noiseDecay = 80; break;
        case tambourine:    x.length = 0.3; x.metal = 0.6; x.metalBase = 1100 + 200 * u; x.metalDecay = 14; x.metalCutoff = 6000; x.noise = 0.6; x.noiseMode = 1; x.noiseCutoff = 7000;
                            x.noiseDecay = 16; x.attack = 0.004; break;
        case cowbell:       x.length = 0.35; x.metal = 1.0; x.metalBase = 540 + 260 * u; x.metalDecay = 12 - 4 * u; x.metalCutoff = 700; x.tone = 0.4; x.toneBase = 800 * (1 + u); x.toneStart = x.toneBase;
                            x.toneDecay = 14; break;
        case agogo:         x.length = 0.4; x.tone = 1.0; x.toneBase = 900 + 300 * u; x.toneStart = x.toneBase; x.toneDecay = 9; x.overtone = 0.5; x.overtoneRatio = 2.4; x.click = 0.2; break;
        case woodBlock:     x.length = 0.1; x.tone = 1.0; x.toneBase = 1000 + 700 * u; x.toneStart = x.toneBase * 1.05; x.toneSweep = 80; x.toneDecay = 45; x.overtone = 0.3; x.overtoneRatio = 2.6; break;
        case triangle:      x.length = 0.9; x.tone = 0.7; x.toneBase = 3200; x.toneStart = 3200; x.toneDecay = 3.5; x.overtone = 0.5; x.overtoneRatio = 2.44; x.click = 0.1; break;
        case guiro:         x.length = 0.25; x.noise = 1.0; x.noiseMode = 1; x.noiseCutoff = 3500; x.noiseDamping = 0.5; x.noiseDecay = 6; x.bursts = 9; x.burstGap = 0.022; break;
        case logDrum:       x.length = 0.45; x.tone = 1.0; x.toneBase = 200 + 100 * u; x.toneStart = x.toneBase * 1.3; x.toneSweep = 45; x.toneDecay = 9; x.overtone = 0.6; x.overtoneRatio = 3.1; break;
        case bell:          x.length = 0.9; x.tone = 0.8; x.toneBase = 880 + 440 * u; x.toneStart = x.toneBase; x.toneDecay = 4; x.overtone = 0.5; x.overtoneRatio = 2.76; x.click = 0.1; break;
        case darbukaDoum:   x.length = 0.4; x.tone = 1.0; x.toneBase = 120; x.toneStart = 150; x.toneSweep = 30; x.toneDecay = 8; x.overtone = 0.4; x.overtoneRatio = 2.2; x.noise = 0.2; x.noiseMode = 2;
                            x.noiseCutoff = 800; x.noiseDecay = 40; break;
        case blip:          x.length = 0.12; x.tone = 1.0; x.toneBase = 1200 + 1200 * u; x.toneStart = x.toneBase * 1.5; x.toneSweep = 90; x.toneDecay = 35; x.drive = 0.5; break;
        case glitch:        x.length = 0.1; x.noise = 1.0; x.noiseMode = 1; x.noiseCutoff = 1500 + 3000 * u; x.noiseDecay = 30; x.bits = 3; x.hold = 12 + 10 * v; x.crackle = 0.02; break;
        case bitBlip:       x.length = 0.14; x.tone = 1.0; x.squareTone = true; x.toneBase = 660 + 330 * u; x.toneStart = x.toneBase * 2; x.toneSweep = 120; x.toneDecay = 20; x.bits = 4; x.hold = 4; break;
        // Effects -----------------------------------------------------------------------------------
        case riser:         x.length = 1.0; x.attack = 0.9; x.noise = 1.0; x.noiseMode = 1; x.noiseCutoff = 300; x.noiseSweep = 3.2 + u; x.noiseDecay = 0.5; x.noiseDamping = 0.4; break;
        case downlifter:    x.length = 0.9; x.noise = 1.0; x.noiseMode = 1; x.noiseCutoff = 6000; x.noiseSweep = -3.0; x.noiseDecay = 3; x.noiseDamping = 0.4; x.tone = 0.3; x.toneBase = 60;
                            x.toneStart = 900; x.toneSweep = 4; x.toneDecay = 3; break;
        case zap:           x.length = 0.25; x.tone = 1.0; x.toneBase = 80; x.toneStart = 3000 + 2000 * u; x.toneSweep = 30 + 30 * u; x.toneDecay = 9; break;
        case impact:        x.length = 0.9; x.tone = 1.0; x.toneBase = 40 + 10 * u; x.toneStart = 120; x.toneSweep = 12; x.toneDecay = 3.5; x.noise = 0.7; x.noiseMode = 2; x.noiseCutoff = 1200; x.noiseDecay = 4;
                            x.drive = 1.0; break;
        case subDrop:       x.length = 0.9; x.tone = 1.0; x.toneBase = 32; x.toneStart = 90 + 30 * u; x.toneSweep = 3.5; x.toneDecay = 2.8; break;
        case noiseSweep:    x.length = 0.7; x.attack = 0.2; x.noise = 1.0; x.noiseMode = 1; x.noiseCutoff = 500; x.noiseSweep = 2.5; x.noiseDecay = 4; x.noiseDamping = 0.3; break;
        case reverseCymbal: x.length = 0.9; x.metal = 0.6; x.metalBase = 400; x.metalDecay = 4; x.metalCutoff = 5000; x.noise = 0.8; x.noiseCutoff = 5000; x.noiseDecay = 4.5; x.reverse = true; break;
        case crackle:       x.length = 0.6; x.crackle = 0.004; x.noise = 0.08; x.noiseMode = 1; x.noiseCutoff = 3000; x.noiseDecay = 1; x.lowpass = 5000; break;
        case laser:         x.length = 0.3; x.tone = 1.0; x.squareTone = true; x.toneBase = 200; x.toneStart = 4000; x.toneSweep = 14; x.toneDecay = 10; x.lowpass = 5000; break;
        case metalHit:      x.length = 0.6; x.metal = 1.0; x.metalBase = 180 + 90 * u; x.metalDecay = 6; x.metalCutoff = 1500; x.noise = 0.4; x.noiseMode = 1; x.noiseCutoff = 2500; x.noiseDecay = 12;
                            x.drive = 3.0; x.click = 0.5; break;
        default:            x.length = 1.0; x.attack = 0.05; x.tone = 0.6; x.toneBase = 1568; x.toneStart = 1568; x.toneDecay = 2.5; x.overtone = 0.6; x.overtoneRatio = 1.5;
                            x.metal = 0.15; x.metalBase = 2000; x.metalDecay = 3; x.metalCutoff = 6000; break;   // chime
    }

    return x;
}

/** Cuts the tail below the trim threshold, fades both ends and peak-normalises, so that a
    one-shot starts and stops at silence and is no longer than it sounds. */
inline void finish (juce::AudioBuffer<float>& b)
{
    const float rawPeak = b.getMagnitude (0, 0, b.getNumSamples());
    int n = b.getNumSamples();

    if (rawPeak > 0.0f)
    {
        const auto* r = b.getReadPointer (0);
        int last = n - 1;

        while (last > 0 && std::abs (r[last]) < rawPeak * (float) trimThreshold)
            --last;

        n = juce::jmin (n, juce::jmax (last + 1 + fadeOutSamples / 2, 2 * fadeOutSamples));
        b.setSize (1, n, true, false, false);
    }

    auto* d = b.getWritePointer (0);

    for (int i = 0; i < juce::jmin (fadeInSamples, n); ++i)
        d[i] *= (float) (0.5 - 0.5 * std::cos (juce::MathConstants<double>::pi * i / fadeInSamples));

    for (int i = 0; i < juce::jmin (fadeOutSamples, n); ++i)
        d[n - 1 - i] *= (float) (0.5 - 0.5 * std::cos (juce::MathConstants<double>::pi * i / fadeOutSamples));

    const float peak = b.getMagnitude (0, 0, n);

    if (peak > 0.0f)
        b.applyGain (peakLevel / peak);
}

/** Sample v of kind k, from its own fixed seed. */
inline juce::AudioBuffer<float> synthesise (int k, int v)
{
    const auto x = voiceOf (k, v);
    juce::Random rng (0x5eed0000 + firstSampleOf (k) + v);
    const double twoPi = juce::MathConstants<double>::twoPi;
    const int n = (int) (x.length * sampleRate);
    juce::AudioBuffer<float> b (1, n);
    auto* d = b.getWritePointer (0);
    double phase = 0.0;
    std::array<double, 6> metalPhase {};
    const std::array<double, 6> ratios { 1.0, 1.342, 1.2312, 1.6532, 1.9523, 2.1523 };
    Svf noiseFilter, metalFilter, clickFilter, outFilter;
    metalFilter.set (x.metalCutoff, 0.5);
    clickFilter.set (4000.0, 0.6);
    outFilter.set (x.lowpass, 0.7);
    double held = 0.0;

    for (int i = 0; i < n; ++i)
    {
        const double t = i / sampleRate;
        const double noiseIn = rng.nextDouble() * 2.0 - 1.0;
        double s = 0.0;

        if (x.tone > 0.0)
        {
            const double f = (x.toneBase + (x.toneStart - x.toneBase) * std::exp (-t * x.toneSweep)) * (1.0 + x.bend * t / x.length);
            phase += f / sampleRate;
            const double p = std::fmod (phase, 1.0);
            const double osc = x.squareTone ? (p < 0.5 ? 0.6 : -0.6) : std::sin (twoPi * p);
            s += x.tone * osc * std::exp (-t * x.toneDecay);

            if (x.overtone > 0.0)
                s += x.overtone * std::sin (twoPi * std::fmod (phase * x.overtoneRatio, 1.0)) * std::exp (-t * x.toneDecay * 1.6);
        }

        if (x.noise > 0.0)
        {
            noiseFilter.set (x.noiseCutoff * std::exp (x.noiseSweep * t / x.length), x.noiseDamping);
            const double filtered = x.noiseMode == 0 ? noiseFilter.high (noiseIn) : x.noiseMode == 1 ? noiseFilter.bp (noiseIn) * 2.0 : noiseFilter.lp (noiseIn);
            double env;

            if (x.bursts > 0 && t < x.burstGap * x.bursts)
                env = std::exp (-std::fmod (t, x.burstGap) * 300.0);
            else
                env = std::exp (-(t - x.burstGap * x.bursts * (x.bursts > 0 ? 1 : 0)) * x.noiseDecay);

            s += x.noise * filtered * env;
        }

        if (x.metal > 0.0)
        {
            double m = 0.0;

            for (size_t p = 0; p < metalPhase.size(); ++p)
            {
                metalPhase[p] += x.metalBase * ratios[p] / sampleRate;
                m += (std::fmod (metalPhase[p], 1.0) < 0.5 ? 1.0 : -1.0);
            }

            s += x.metal * metalFilter.high (m / 6.0) * std::exp (-t * x.metalDecay);
        }

        if (x.click > 0.0)
            s += x.click * clickFilter.bp (noiseIn) * 3.0 * std::exp (-t * 500.0);

        if (x.crackle > 0.0 && rng.nextDouble() < x.crackle)
            s += (rng.nextDouble() - 0.5) * 1.6;

        if (x.attack > 0.0)
            s *= juce::jmin (1.0, t / x.attack);

        if (x.drive > 0.0)
            s = std::tanh (s * (1.0 + x.drive)) / std::tanh (1.0 + x.drive);

        if (x.hold > 1)
        {
            if (i % x.hold == 0)
                held = s;
            s = held;
        }

        if (x.bits > 0)
        {
            const double steps = std::pow (2.0, x.bits - 1);
            s = std::round (s * steps) / steps;
        }

        if (x.lowpass > 0.0)
            s = outFilter.lp (s);

        d[i] = (float) s;
    }

    if (x.reverse)
        b.reverse (0, n);

    finish (b);
    return b;
}

/** The file name of sample v of kind k: "808 Kick 02.wav". */
inline juce::String sampleFileName (int k, int v)
{
    return juce::String (kinds[(size_t) k].stem) + " " + juce::String (v + 1).paddedLeft ('0', 2) + ".wav";
}

/** The sample file names in sample-number order. */
inline std::vector<juce::String> makeSampleList()
{
    std::vector<juce::String> names;

    for (int k = 0; k < numKinds; ++k)
        for (int v = 0; v < kinds[(size_t) k].count; ++v)
            names.push_back (sampleFileName (k, v));

    return names;
}

/** Every sample, synthesised, in sample-number order. */
inline std::vector<juce::AudioBuffer<float>> makeSampleBuffers()
{
    std::vector<juce::AudioBuffer<float>> buffers;

    for (int k = 0; k < numKinds; ++k)
        for (int v = 0; v < kinds[(size_t) k].count; ++v)
            buffers.push_back (synthesise (k, v));

    return buffers;
}

/** A buffer as the 16-bit mono WAV file that the archive stores. */
inline juce::MemoryBlock wavFile (const juce::AudioBuffer<float>& buffer)
{
    juce::WavAudioFormat wav;
    juce::MemoryBlock block;
    auto* stream = new juce::MemoryOutputStream (block, false);
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (stream, sampleRate, 1, 16, {}, 0));

    if (writer == nullptr)
        delete stream;
    else
        writer->writeFromAudioSampleBuffer (buffer, 0, buffer.getNumSamples());

    writer.reset();
    return block;
}

/** All samples as WAV files in memory, in sample-number order. */
inline std::vector<juce::MemoryBlock> makeSampleFiles()
{
    std::vector<juce::MemoryBlock> files;

    for (const auto& b : makeSampleBuffers())
        files.push_back (wavFile (b));

    return files;
}

//==============================================================================
/** A sound of a style's kit: a kind and its variant. */
struct Sound
{
    int kind;
    int variant;
};

/** What marks a style, as its grooves are written. Lanes hold one character per step over
    the play range (or over half of it, then repeated): '.' rests, a digit 1 to 5 plays from
    that intensity on, a letter a to e plays a soft (ghost) note from intensity 1 to 5. */
struct Style
{
    const char* genre;                   // as in TQGenres::genreNames
    double swing;                        // the tracks' shuffle, 0 to 100
    int noteLength;                      // 7 sixteenths, 6 eighth triplets, 5 eighths
    int steps;                           // play range: 32 for two bars of sixteenths, 24 for two bars of 12/8 ...
    std::array<const char*, 8> lanes;    // kick, snare, hat, open hat or cymbal, clap or rim, tom, percussion, effect
    const char* altKick;                 // the second variation's kick
    const char* altHat;                  // the third variation's hats
    std::array<Sound, 8> sounds;
};

inline const std::vector<Style>& styles()
{
    static const std::vector<Style> table {
        // West African and Afrobeats: 3-3-2 rim figure, talking drum, bell and congas.
        { "Afro", 12, 7, 32, { "1..2..1...1..2..", "....3.......3...", "2323232323232323", "..........3.....",
                               "1..1..1...1..1..", "........................3..4.44.", "..2...3..2..3.2.", "3.3..3.3.3..3..." },
          "1.....1.1..2..1.", "2.3.2.3.2.3.2.33",
          {{ { djembeBass, 0 }, { djembeSlap, 0 }, { shaker, 0 }, { acousticOpenHat, 0 }, { rimClick, 0 }, { talkingDrum, 0 }, { conga, 0 }, { agogo, 0 } }} },
        // Ambient: slow, sparse, soft mallets and swells.
        { "Ambient", 0, 7, 32, { "1...............3...............", "........3..............4........", "....2.......3.......2.......3...", "2...............................",
                                 "..........................4.....", "........2...........3.......4...", "......3.........2.........3.....", "1..............................." },
          "1.........3.........2...........", "..2.......2.3.....2.......2...3.",
          {{ { softKick, 0 }, { rimClick, 1 }, { shaker, 1 }, { brushSwish, 1 }, { snap, 1 }, { malletTom, 0 }, { bell, 0 }, { chime, 0 } }} },
        // Americana: a train beat, snare on two and four with ghosts, tambourine.
        { "Americana", 10, 7, 32, { "1.......1.......", "....1..c....1..c", "2.3.2.3.2.3.2.3.", "..............................4.",
                                    "..........3.....", "........................4.4.44..", "....2.......2...", "4..............................." },
          "1.....2.1.......", "2.2323.32.2323.3",
          {{ { acousticKick, 1 }, { acousticSnare, 1 }, { acousticHat, 1 }, { ride, 0 }, { rimClick, 0 }, { acousticTom, 1 }, { tambourine, 0 }, { crash, 0 } }} },
        // Balkan: 7/8 as 2+2+3, frame drum and darbuka, palmas and finger cymbals.
        { "Balkan Music", 0, 7, 28, { "1...2...1.....", "....1...2...1.", "2.3.2.3.2.3.3.", "........3.....",
                                      "..........2...", "........................4.44", "1.2.3.1.2.3.2.", "3.......3....." },
          "1...2...1..2..", "2.2.2.3.2.3.33",
          {{ { frameDrum, 0 }, { darbukaTek, 0 }, { acousticHat, 0 }, { fingerCymbal, 0 }, { palmas, 0 }, { tabla, 0 }, { darbukaDoum, 0 }, { woodBlock, 0 } }} },
        // UK bass: half-time snare on three, skippy kicks, sub drop.
        { "Bass", 5, 7, 32, { "1......2..1.....", "........1.......", "3.2.3.2.3.2.3.2.", "......3.......3.",
                              "........2.......", "............................4444", "...3......3...3.", "2..............................." },
          "1..2......1..2..", "2.3323.22.3323.2",
          {{ { kick808, 1 }, { snare909, 2 }, { hat808, 0 }, { openHat808, 0 }, { clap808, 0 }, { tom808, 0 }, { blip, 0 }, { subDrop, 0 } }} },
        // Chip music: square kicks, noise snares and hats, arpeggiated blips.
        { "Bit Music", 0, 7, 32, { "1.....1.1.......", "....1.......1...", "2.3.2.3.2.3.2.3.", "..............3.",
                                   "........4.......", "......................4.4.4.4.4.", "..3...3...3...33", "4..............................." },
          "1...1...1.1.1...", "23232323232323.3",
          {{ { bitKick, 0 }, { bitSnare, 0 }, { bitHat, 0 }, { noiseCrash, 0 }, { bitSnare, 1 }, { synthTom, 1 }, { bitBlip, 0 }, { laser, 0 } }} },
        // Bluegrass: a fast two-beat, brushes on two and four, washboard scrape.
        { "Bluegrass", 8, 7, 32, { "1.......1.......", "....1...b...1..b", "3.2.3.2.3.2.3.2.", "..............................4.",
                                   "............3...", "...........................4.44.", "2.3.2.3.2.3.2.3.", "........................4......." },
          "1.......1.....2.", "2.3.2.3.2.3.2333",
          {{ { softKick, 1 }, { brushSnare, 0 }, { acousticHat, 0 }, { brushSwish, 0 }, { rimClick, 0 }, { acousticTom, 2 }, { guiro, 0 }, { woodBlock, 1 } }} },
        // Blues: a 12/8 shuffle on eighth triplets, backbeat, tambourine.
        { "Blues", 0, 6, 24, { "1.....1.....", "...1....c1..", "2.32.32.32.3", "......................4.",
                               "...3........", "..................4.44.4", "...3.....3..", "4......................." },
          "1....21.....", "2.32.32.3233",
          {{ { acousticKick, 0 }, { acousticSnare, 0 }, { acousticHat, 0 }, { acousticOpenHat, 1 }, { rimClick, 0 }, { acousticTom, 0 }, { tambourine, 1 }, { crash, 0 } }} },
        // Bossa nova: the bossa bass drum, cross-stick clave, brushes and shaker.
        { "Bossa Nova", 0, 7, 32, { "1.....2.1.....2.", "....c.......c...", "2.3.2.3.2.3.2.3.", "..............................4.",
                                    "1.....1.....1.......1.....1.....", "........................4..4.4..", "3.33.33.3.33.33.", "....3.......3..." },
          "1..2..1.1..2..1.", "2.2.2.3.2.2.2.3.",
          {{ { softKick, 0 }, { brushSnare, 1 }, { acousticHat, 2 }, { ride, 0 }, { rimClick, 1 }, { acousticTom, 1 }, { shaker, 2 }, { triangle, 0 } }} },
        // Breakbeat: syncopated break kicks, snare on two and four with ghosts.
        { "Breakbeat", 10, 7, 32, { "1.........1.......1.1.....4.....", "....1..c.c..1..c....1..c.c..1...", "2.2.2.2.2.2.2.2.", "..........3...............3.....",
                                    "............................4...", "..........................4.4...", ".3.....3.......3", "3..............................." },
          "1.1.......1.....1...1.1...1.....", "2323232.2323232.",
          {{ { acousticKick, 2 }, { snare909, 0 }, { acousticHat, 2 }, { acousticOpenHat, 0 }, { clap909, 0 }, { synthTom, 0 }, { woodBlock, 0 }, { noiseSweep, 0 } }} },
        // Breaks: nu-skool, a heavier two-step kick and a crisp snare.
        { "Breaks", 0, 7, 32, { "1.....1...1.....1.........1..4..", "....1.......1..c....1.......1.c.", "3.2.3.2.3.2.3.2.", "......3.......3.",
                                "....2.......2...", "........................4.44.4..", "...3...3...3...3", "4..............................." },
          "1..2..1...1..2..", "2.22.22.2.22.223",
          {{ { kick909, 0 }, { hardSnare, 0 }, { hat909, 0 }, { openHat909, 0 }, { clap909, 1 }, { synthTom, 1 }, { blip, 1 }, { riser, 0 } }} },
        // Broken beat: a shuffled, displaced snare and jazzy kick placements.
        { "Broken Beat", 25, 7, 32, { "1.....1....2..1.1.....1...2.....", "....1......c..1.....1....c...1..", "2.3.2.3.2.3.2.3.", "..............3.",
                                      "...........3...............3....", "............................4.4.", "..3.....3..3....", "................................" },
          "1..2..1.....1...1.....1..2..1...", "2.2.3.2.2.2.3.23",
          {{ { lofiKick, 0 }, { acousticSnare, 2 }, { acousticHat, 1 }, { ride, 1 }, { rimClick, 0 }, { acousticTom, 0 }, { conga, 1 }, { crackle, 0 } }} },
        // Caribbean: soca and calypso, kick on every beat, off-beat cowbell and congas.
        { "Caribbean", 5, 7, 32, { "1...1...1...1...", "......1.......1.", "..2...2...2...2.", "................",
                                   "....2.......2...", "........................4.4.44.4", "3.33..3.3.33..3.", "..3...3...3...3." },
          "1...1..21...1..2", "3222322232223222",
          {{ { kick909, 1 }, { timbale, 0 }, { acousticHat, 0 }, { acousticOpenHat, 1 }, { clap909, 0 }, { timbale, 1 }, { conga, 0 }, { cowbell, 0 } }} },
        // Chill out: slow, soft kick, brushed backbeat, shaker.
        { "Chill Out", 15, 7, 32, { "1.........2.....", "........1.......", "2.3.2.3.2.3.2.3.", "..............3.",
                                    "..............................4.", ".......................4...4....", "...3.......3....", "1..............................." },
          "1.....2...2.....", "2.32.32.32.32.3.",
          {{ { softKick, 1 }, { brushSnare, 1 }, { shaker, 1 }, { brushSwish, 0 }, { snap, 0 }, { malletTom, 1 }, { bell, 1 }, { crackle, 0 } }} },
        // Classical: a march, orchestral bass drum, snare rolls and cymbal.
        { "Classical", 0, 7, 32, { "1.......1.......", "....2..2....2.2.3.3.3.3.4444444.", "................", "1...............................",
                                   "................", "............................4..4", "........3.......", "................4..............." },
          "1...............1.......1.......", "....3.......3...",
          {{ { surdo, 1 }, { acousticSnare, 0 }, { triangle, 0 }, { crash, 1 }, { snap, 0 }, { malletTom, 0 }, { triangle, 0 }, { fingerCymbal, 0 } }} },
        // Country: a shuffled train beat, cross-stick backbeat, brushes.
        { "Country", 20, 7, 32, { "1.......1.......", "..c.1.c...c.1.c.", "2.2.2.2.2.2.2.2.", "..............................4.",
                                  "....2.......2...", "........................4.4.4.4.", "3.3.3.3.3.3.3.3.", "4..............................." },
          "1.....2.1.......", "2.3.2.3.2.3.2.33",
          {{ { acousticKick, 1 }, { brushSnare, 0 }, { acousticHat, 1 }, { acousticOpenHat, 0 }, { rimClick, 1 }, { acousticTom, 2 }, { shaker, 0 }, { crash, 1 } }} },
        // Dance: four on the floor, claps on two and four, off-beat open hats.
        { "Dance", 0, 7, 32, { "1...1...1...1...", "............................4.4.", "3.3.3.3.3.3.3.3.", "..2...2...2...2.",
                               "....2.......2...", "............................4444", "...3..3....3..3.", "4..............................." },
          "1...1...1...1..2", "3.23.23.3.23.233",
          {{ { kick909, 0 }, { snare909, 1 }, { hat909, 0 }, { openHat909, 0 }, { clap909, 0 }, { tom808, 1 }, { blip, 0 }, { riser, 1 } }} },
        // Dubstep: half time at 140, snare on three, wobbling off kicks, sub drops.
        { "Dubstep", 0, 7, 32, { "1.........1.....1..4......1.....", "........1...............1.......", "2...2...2...2...", "..3.......3.....",
                                 "........3...............3.......", "............................4444", "....3.......3..4", "1..............................." },
          "1.....1...1.....1.........1..1..", "2.3.2.3.2.3.2.33",
          {{ { hardKick, 0 }, { hardSnare, 1 }, { hat808, 1 }, { openHat808, 1 }, { clap808, 1 }, { synthTom, 0 }, { glitch, 0 }, { subDrop, 1 } }} },
        // Disco: four on the floor, open hats on the offbeats, snare on two and four.
        { "Disco", 0, 7, 32, { "1...1...1...1...", "....1.......1...", "3.3.3.3.3.3.3.3.", "..2...2...2...2.",
                               "....3.......3...", "........................4.4.4444", "3333333333333333", "4..............................." },
          "1...1...1..21...", "3.3.3.3.3.3.3333",
          {{ { acousticKick, 2 }, { acousticSnare, 2 }, { acousticHat, 2 }, { acousticOpenHat, 0 }, { clap808, 0 }, { acousticTom, 0 }, { tambourine, 0 }, { crash, 0 } }} },
        // Downtempo: a laid-back, swung groove with a late snare.
        { "Downtempo", 30, 7, 32, { "1......2..1.....", "....1.......1..c", "2.3.2.3.2.3.2.3.", "..........3.....",
                                    "............3...", "............................4.4.", "...3.......3..3.", "1..............................." },
          "1.....2...1..2..", "2.32.32.2.32.32.",
          {{ { lofiKick, 1 }, { lofiSnare, 0 }, { lofiHat, 0 }, { lofiOpenHat, 0 }, { snap, 0 }, { malletTom, 1 }, { conga, 2 }, { crackle, 0 } }} },
        // Drone: very sparse pulses under a long swell.
        { "Drone", 0, 7, 32, { "1...............................", "................3...............", "....4...2...4...4...4...3...4...", "1...............................",
                               "..................4.............", "............3.........4.4...4...", "....3...4.......2...4.....4...4.", "2..............................." },
          "1...............2...............", "....2...4...2...4...2...4...3...",
          {{ { softKick, 0 }, { brushSwish, 1 }, { fingerCymbal, 0 }, { reverseCymbal, 0 }, { snap, 1 }, { malletTom, 1 }, { bell, 0 }, { chime, 0 } }} },
        // Drum & bass: the two-step at 174, snare on two and four of the half bar, fast hats.
        { "Drum & Bass", 0, 7, 32, { "1.........1.....1.........1..4..", "....1.......1..c....1.......1...", "2.3.2.3.2.3.2.3.", "......3.........",
                                     "................................", "............................4.44", "..3.......3.....", "3..............................." },
          "1.........1.1...1......2..1.....", "2323232323232323",
          {{ { kick909, 2 }, { snare909, 2 }, { acousticHat, 2 }, { ride, 1 }, { rimClick, 0 }, { synthTom, 1 }, { shaker, 2 }, { riser, 0 } }} },
        // Dub: one drop, rim click on three, echoes of the snare.
        { "Dub", 25, 7, 32, { "........1.......", "........2.......4.......2.....4.", "2.2.2.2.2.2.2.2.", "..3...3...3...3.",
                              "........1...............1.......", "............................4.4.", "...4.......4....", "1..............................." },
          "........1.....2.", "2.3.2.3.2.3.2.33",
          {{ { lofiKick, 2 }, { rimClick, 1 }, { lofiHat, 1 }, { lofiOpenHat, 1 }, { rimClick, 0 }, { synthTom, 0 }, { woodBlock, 0 }, { downlifter, 0 } }} },
        // EDM: big room, four on the floor, builds and snare rolls.
        { "EDM", 0, 7, 32, { "1...1...1...1...", "............................3333", "..3...3...3...3.", "..2...2...2...2.",
                             "....2.......2...", "........................44444444", "..3..3..3..3..3.", "1..............................." },
          "1...1...1...1.2.", "3.3.3.3.3.3.3.33",
          {{ { kick909, 1 }, { snare909, 0 }, { hat909, 1 }, { openHat909, 1 }, { clap909, 1 }, { tom808, 0 }, { zap, 0 }, { impact, 0 } }} },
        // Electro: the 808 syncopated kick, snare on two and four, cowbell.
        { "Electro", 0, 7, 32, { "1.....1...1.....", "....1.......1...", "2222222222222222", "..............3.",
                                 "............3...", "..........................4.4.44", ".3...3.3..3..3..", "4..............................." },
          "1..1..1...1.1...", "2.2.3.2.2.2.3.2.",
          {{ { kick808, 0 }, { snare808, 0 }, { hat808, 0 }, { openHat808, 0 }, { clap808, 0 }, { tom808, 0 }, { cowbell, 1 }, { zap, 1 } }} },
        // Electronica: melodic and clicky, kick varies, glitchy percussion.
        { "Electronica", 10, 7, 32, { "1.....1...2.....1.........1.....", "....1.......1...", "2.3.2.3.2.3.2.3.", "......3.........",
                                      "...........3....", "............................4.4.", ".3..3..3..3..3..", "....................3..........." },
          "1..2....1.2.....", "2.2.3.2.2.2.3.33",
          {{ { kick909, 2 }, { snare808, 1 }, { hat909, 1 }, { openHat909, 0 }, { snap, 0 }, { synthTom, 0 }, { blip, 1 }, { glitch, 1 } }} },
        // Experimental: irregular placements, metallic hits, a 5/4 grid over 20 sixteenths.
        { "Experimental", 0, 7, 20, { "1......2...1........", ".....1.......1..3...", "2..3.2..3.2..3.3..2.", ".........3..........",
                                      "...2.........2......", "...............4.44.", ".3...3..3...3......3", "1..................." },
          "1...2......1....2...", "2.3.2.3.2.3.2.3.2.3.",
          {{ { hardKick, 1 }, { lofiSnare, 2 }, { glitch, 0 }, { china, 0 }, { snap, 1 }, { talkingDrum, 1 }, { metalHit, 0 }, { reverseCymbal, 0 } }} },
        // Flamenco: the twelve-beat compas in eighths, palmas and cajon.
        { "Flamenco", 0, 5, 24, { "1.....1...1.", "..1..1.1.1.1", "............", "1...........",
                                  "3.21.23.2323", "......................44", ".3.3.3.3.3.3", "4......................." },
          "1..1..1...1.", "..3...3...3.",
          {{ { cajon, 0 }, { cajon, 1 }, { shaker, 2 }, { fingerCymbal, 0 }, { palmas, 1 }, { djembeBass, 1 }, { snap, 0 }, { guiro, 0 } }} },
        // Folk: a simple stomp, tambourine and frame drum.
        { "Folk", 0, 7, 32, { "1.......1.......", "....2.......2...", "................", "..............................4.",
                              "....1.......1...", "............................4.4.", "3.2.3.2.3.2.3.2.", "................" },
          "1.......1...1...", "3...3...3...3.3.",
          {{ { frameDrum, 1 }, { brushSnare, 0 }, { shaker, 0 }, { brushSwish, 0 }, { palmas, 0 }, { frameDrum, 0 }, { tambourine, 1 }, { woodBlock, 1 } }} },
        // Funk: syncopated kick, backbeat with ghost notes, busy sixteenth hats.
        { "Funk", 8, 7, 32, { "1.1.......1..1..1.1.......1..2..", "....1..c.c..1..c....1..c.c..1.cc", "2323232323232323", "...........3....",
                              "................................", "............................44..", "..3...3...3...3.", "................" },
          "1..1..1...2.....1..1..1..2.1....", "2.3.2.3.23232323",
          {{ { acousticKick, 0 }, { acousticSnare, 1 }, { acousticHat, 0 }, { acousticOpenHat, 0 }, { clap808, 0 }, { acousticTom, 1 }, { cowbell, 0 }, { crash, 1 } }} },
        // Future bass: half time, big snare on three, chopped claps and risers.
        { "Future", 0, 7, 32, { "1.........2.....1.....1...2.....", "........1...............1.......", "2.3.2.3.2.3.2.3.", "......3.......3.",
                                "........1...........3...1...3...", "............................4444", "...3.......3....", "........................3......." },
          "1.....1...2.....1.........2.....", "2.2.2.3.2.2.2.33",
          {{ { kick808, 2 }, { snare909, 1 }, { hat808, 1 }, { openHat808, 1 }, { clap909, 1 }, { tom808, 1 }, { blip, 0 }, { riser, 1 } }} },
        // UK garage: two-step shuffle, skipped kicks, snare on two and four.
        { "Garage", 40, 7, 32, { "1.........1.....", "....1.......1...", "..2...2...2...2.", "..3...3...3...3.",
                                 "....2.......2...", "............................4.4.", ".3.3...3.3...3..", "4..............................." },
          "1......2..1..2..", "232.232.232.232.",
          {{ { kick909, 0 }, { snare909, 1 }, { hat909, 0 }, { openHat909, 1 }, { clap909, 0 }, { tom808, 1 }, { rimClick, 0 }, { zap, 0 } }} },
        // Glitch: stuttered clicks and bursts over a broken kick.
        { "Glitch", 0, 7, 32, { "1......1..2.....1..2....1.......", ".....1.......1.3", "2.3..2.3.2.3..2.", "..........3.....",
                                "...3...3...3....", "............................4444", "3.3.33..3.3.33..", "1..............................." },
          "1..1......1.1...1.....1..1......", "2.3..2.3.2.33.23",
          {{ { lofiKick, 2 }, { bitSnare, 1 }, { glitch, 1 }, { noiseCrash, 1 }, { snap, 1 }, { synthTom, 1 }, { glitch, 0 }, { crackle, 0 } }} },
        // Gospel: a 12/8 shuffle with heavy backbeat and tambourine.
        { "Gospel", 0, 6, 24, { "1.....1.....", "...1.....1..", "2.32.32.32.3", "......................4.",
                                "...1.....1..", "..................444444", "...3.....3..", "4......................." },
          "1....21..2..", "2.22.22.22.2",
          {{ { acousticKick, 2 }, { acousticSnare, 2 }, { acousticHat, 1 }, { acousticOpenHat, 1 }, { palmas, 1 }, { acousticTom, 0 }, { tambourine, 0 }, { crash, 0 } }} },
        // Grime: 140, sparse and angular, eski clicks, snare on three.
        { "Grime", 0, 7, 32, { "1.....1...1.....1......1..1.....", "........1...............1.......", "2...2.3.2...2.3.", "................",
                               "........2...............2.......", "............................4.4.", "..3.....3.3.....", "4..............................." },
          "1.........1..1..1.....1.........", "2.3.2.3.2.3.2.33",
          {{ { kick808, 1 }, { snare808, 1 }, { hat808, 1 }, { openHat808, 0 }, { clap808, 1 }, { synthTom, 0 }, { bitBlip, 1 }, { laser, 0 } }} },
        // Hardcore: fast, distorted four on the floor, off-beat hats.
        { "Hardcore", 0, 7, 32, { "1...1...1...1...", "............................3333", "..2...2...2...2.", "..3...3...3...3.",
                                  "....2.......2...", "........................44444444", "3.3.3.3.3.3.3.3.", "1..............................." },
          "1...1...1...1.11", "2.22.22.22.22.22",
          {{ { hardKick, 0 }, { hardSnare, 0 }, { hat909, 1 }, { openHat909, 1 }, { clap909, 1 }, { synthTom, 1 }, { metalHit, 1 }, { impact, 1 } }} },
        // Hip hop: boom bap, swung sixteenths, kick on one and the and of two.
        { "Hip Hop", 35, 7, 32, { "1.....1...1.....1.....1..4.1....", "....1.......1.......1.......1..c", "2.2.2.2.2.2.2.2.", "..........4.................4...",
                                  "....3.......................3...", "................................", "...3.......3.......3......4.3...", "1..............................." },
          "1..2......1.....1..2......1.1...", "2.3.2.3.2.3.2333",
          {{ { lofiKick, 0 }, { lofiSnare, 1 }, { lofiHat, 0 }, { lofiOpenHat, 0 }, { lofiClap, 0 }, { acousticTom, 1 }, { rimClick, 1 }, { crackle, 0 } }} },
        // House: four on the floor, clap on two and four, off-beat open hat, shaker.
        { "House", 15, 7, 32, { "1...1...1...1...", "..........................4.4.4.", "3.3.3.3.3.3.3.3.", "..2...2...2...2.",
                                "....2.......2...", "................................", "...4..4....4..4....4..4....4.44.", "1..............................." },
          "1...1...1...1..2", "3233323332333233",
          {{ { kick909, 0 }, { snare909, 0 }, { hat909, 0 }, { openHat909, 0 }, { clap909, 0 }, { tom808, 0 }, { shaker, 0 }, { noiseSweep, 0 } }} },
        // IDM: irregular kicks and edits, fast glitchy hats and rolls.
        { "IDM", 0, 7, 32, { "1..1.....1..2...1.....1..1..2...", "....1......1..3.....1.....3..1..", "2.3.23.2.3.23.2.", "...........3....",
                             "................................", "...........................4.444", ".3..3.3..3..3.3.", "3..............................." },
          "1....1...1.1....1..2....1...1...", "23.32.3323.32.33",
          {{ { bitKick, 1 }, { snare808, 1 }, { glitch, 1 }, { hat808, 1 }, { snap, 1 }, { synthTom, 0 }, { blip, 1 }, { glitch, 0 } }} },
        // Indie: straight rock eighths, floor-tom drive, tambourine.
        { "Indie", 0, 7, 32, { "1.....2.1.......", "....1.......1...", "2.2.2.2.2.2.2.2.", "..............................4.",
                               "................", "............3...........4.4.4.4.", "....3.......3...", "4..............................." },
          "1.......1.1.....", "2.3.2.3.2.3.2.3.",
          {{ { acousticKick, 1 }, { acousticSnare, 0 }, { acousticHat, 0 }, { crash, 1 }, { rimClick, 0 }, { acousticTom, 2 }, { tambourine, 0 }, { crash, 0 } }} },
        // Industrial: mechanical, distorted kick and metal hits.
        { "Industrial", 0, 7, 32, { "1...1...1...1...", "....1.......1...", "2.2.2.2.2.2.2.2.", "......3.......3.",
                                    "....3.......3...", "........................44.44.44", "..3..3...3..3..3", "1..............................." },
          "1..21...1..21...", "2.3.2.3.2.3.2.33",
          {{ { hardKick, 1 }, { hardSnare, 1 }, { lofiHat, 1 }, { china, 0 }, { lofiClap, 1 }, { synthTom, 0 }, { metalHit, 0 }, { metalHit, 1 } }} },
        // Jazz: the ride's swing on eighth triplets, feathered kick, hats on two and four.
        { "Jazz", 0, 6, 24, { "1.....1.....", "........b..c", "...1.....1..", "2..2.32..2.3",
                              "...........3...........3", ".................4..4.44", "......................4.", "4......................." },
          "1.......b...", "2..2.32.32.3",
          {{ { softKick, 0 }, { brushSnare, 0 }, { acousticHat, 2 }, { ride, 0 }, { rimClick, 1 }, { acousticTom, 0 }, { rideBell, 0 }, { crash, 1 } }} },
        // Jungle: chopped breaks at 170, busy ghosted snares, reese-era percussion.
        { "Jungle", 10, 7, 32, { "1.........1.....1...1.....1.....", "....1..c.c..1..c....1..c.c..1.c3", "2.3.2.3.2.3.2.3.", "..........3...............3.....",
                                 "................................", "...........................4.444", ".3.....3...3...3", "4..............................." },
          "1.1.......1.......1.......1.1...", "2323232323232323",
          {{ { acousticKick, 2 }, { acousticSnare, 2 }, { acousticHat, 1 }, { acousticOpenHat, 0 }, { rimClick, 0 }, { acousticTom, 1 }, { woodBlock, 0 }, { impact, 0 } }} },
        // Latin: salsa with clave, conga tumbao, cowbell and timbales.
        { "Latin", 0, 7, 32, { "......2.....1...", "................................", "3.3.3.3.3.3.3.3.", "..............................4.",
                               "1..1...1....1.1.....1..1...1.1..", "............................4444", "..1.3..1..1.3..1", "1...2...1...2..." },
          "1.....2.....1...", "3.33.33.3.33.33.",
          {{ { softKick, 0 }, { timbale, 0 }, { shaker, 2 }, { crash, 0 }, { woodBlock, 1 }, { timbale, 1 }, { conga, 0 }, { cowbell, 0 } }} },
        // Lo-fi: dusty, lazy swing, soft kicks and vinyl crackle.
        { "Lo-Fi", 45, 7, 32, { "1.......2.1.....", "....1.......1...", "2.2.2.2.2.2.2.2.", "..............3.",
                                "............3...", "...........................4.4..", "...3.......3...4", "1..............................." },
          "1......2..1.....", "2.3.2.3.2.3.2.3.",
          {{ { lofiKick, 1 }, { lofiSnare, 2 }, { lofiHat, 1 }, { lofiOpenHat, 1 }, { lofiClap, 1 }, { malletTom, 0 }, { bell, 1 }, { crackle, 0 } }} },
        // Metal: double kick, snare on two and four, china and crash accents.
        { "Metal", 0, 7, 32, { "1.1.1.1.1.1.1.1.", "....1.......1...", "2.2.2.2.2.2.2.2.", "1...............1...............",
                               "................", "........................44444444", "................", "..........3.........3..........." },
          "1111111111111111", "2.2.2.2.2.2.2.2.",
          {{ { hardKick, 0 }, { hardSnare, 0 }, { acousticHat, 0 }, { crash, 0 }, { rimClick, 0 }, { acousticTom, 0 }, { rideBell, 0 }, { china, 0 } }} },
        // Minimal: a dry four on the floor with clicks, rim shots placed off the grid.
        { "Minimal", 5, 7, 32, { "1...1...1...1...", "................................", "..2...2...2...2.", "..............3.",
                                 "...3.......3..3.", "..............................4.", ".3....3..3...3.4", "........................4......." },
          "1...1...1..21...", "..2..32...2..32.",
          {{ { kick909, 2 }, { snare808, 0 }, { hat808, 0 }, { openHat808, 0 }, { rimClick, 0 }, { tom808, 1 }, { blip, 0 }, { glitch, 1 } }} },
        // Neurofunk: tight two-step at 174, hard snare, metallic edits.
        { "Neuro", 0, 7, 32, { "1.........1.1...1.........1..1..", "....1.......1.......1.......1..3", "2.3.2.3.2.3.2.3.", "..........3.....",
                               "................................", "............................4444", "...3...3...3...3", "2..............................." },
          "1.1.......1.....1...1.....1.....", "2.23.23.2.23.233",
          {{ { hardKick, 1 }, { hardSnare, 1 }, { hat909, 1 }, { openHat909, 1 }, { clap909, 1 }, { synthTom, 1 }, { metalHit, 1 }, { zap, 1 } }} },
        // New age: gentle frame drum, bells and shakers.
        { "New Age", 0, 7, 32, { "1.......2.......", "................................", "2...3...2...3...", "1...............................",
                                 "................", "............2...............3.44", "..3.......3...4.", "....2..............3............" },
          "1.......2.....2.", "3.2.3.2.3.2.3.2.",
          {{ { frameDrum, 1 }, { brushSnare, 1 }, { shaker, 1 }, { brushSwish, 1 }, { snap, 1 }, { malletTom, 0 }, { bell, 0 }, { triangle, 0 } }} },
        // Pop: straight kick and snare, eighth hats, claps doubling the backbeat.
        { "Pop", 0, 7, 32, { "1.......1.2.....", "....1.......1...", "2.2.2.2.2.2.2.2.", "..............3.",
                             "....3.......3...", "........................4.4.4.4.", "........3.......", "4..............................." },
          "1......21.......", "2.3.2.3.2.3.2.3.",
          {{ { kick909, 1 }, { acousticSnare, 1 }, { acousticHat, 1 }, { acousticOpenHat, 0 }, { clap808, 1 }, { acousticTom, 2 }, { tambourine, 1 }, { crash, 0 } }} },
        // Progressive house: rolling four on the floor, off-beat hats, long builds.
        { "Progressive", 0, 7, 32, { "1...1...1...1...", "................................", "..2...2...2...2.", "................3...............",
                                     "....3.......3...", "................................", "3.33.33.3.33.33.", "........................4......." },
          "1...1...1...1..1", "3.2.3.2.3.2.3.2.",
          {{ { kick909, 2 }, { snare909, 0 }, { hat909, 1 }, { noiseCrash, 0 }, { clap909, 1 }, { tom808, 0 }, { shaker, 1 }, { riser, 0 } }} },
        // Psytrance: a kick on every beat and the rolling offbeats, fast metallic sixteenths.
        { "Psytrance", 0, 7, 32, { "1...1...1...1...", "................................", "2.2.2.2.2.2.2.2.", "..3...3...3...3.",
                                   "........3...............3.......", "................................", "...3...3...3...3", "..........................4.4.4." },
          "1...1...1...1.1.", "2.32.32.32.32.32",
          {{ { kick909, 1 }, { snare909, 2 }, { hat909, 1 }, { openHat909, 1 }, { clap808, 1 }, { synthTom, 1 }, { zap, 0 }, { laser, 0 } }} },
        // Punk: fast, kick and snare alternating eighths, crash-ride eighths.
        { "Punk", 0, 7, 32, { "1...1...1...1...", "..1...1...1...1.", "2.2.2.2.2.2.2.2.", "1...............................",
                              "................", "............................4444", "................", "................" },
          "1...1.1.1...1.1.", "2222222222222222",
          {{ { acousticKick, 2 }, { acousticSnare, 2 }, { acousticHat, 0 }, { crash, 1 }, { rimClick, 0 }, { acousticTom, 0 }, { tambourine, 1 }, { china, 0 } }} },
        // R&B: slow, syncopated 808 kick, snappy snare and rolled hats.
        { "R&B", 20, 7, 32, { "1......1..1.....1.....1...2.....", "....1.......1...", "2.3.2.3.2.3.2.3.", "..............3.",
                              "....2.......2...", "............................4.4.", "...3.......3..3.", "1..............................." },
          "1..2......1.....1..2...1........", "2.2.2.3.22.2.233",
          {{ { kick808, 2 }, { snare808, 0 }, { hat808, 0 }, { openHat808, 0 }, { snap, 0 }, { tom808, 0 }, { rimClick, 1 }, { reverseCymbal, 0 } }} },
        // Reggae: one drop, rim click on three, hats skanking on the offbeat.
        { "Reggae", 30, 7, 32, { "........1.......", "........1.......", "2.2.2.2.2.2.2.2.", "..3...3...3...3.",
                                 "........................3.......", "..............................44", "...3.......3....", "................" },
          "1.......1.......", "2.3.2.3.2.3.2.3.",
          {{ { acousticKick, 1 }, { rimClick, 0 }, { acousticHat, 1 }, { acousticOpenHat, 1 }, { acousticSnare, 0 }, { acousticTom, 1 }, { woodBlock, 1 }, { downlifter, 0 } }} },
        // Rock: kick on one and three, snare on two and four, eighth hats.
        { "Rock", 0, 7, 32, { "1.......1.2.....", "....1.......1...", "2.2.2.2.2.2.2.2.", "..............................4.",
                              "................", "........................44.44.44", "................", "4..............................." },
          "1.....2.1.......", "2.3.2.3.2.3.2.3.",
          {{ { acousticKick, 0 }, { acousticSnare, 0 }, { acousticHat, 0 }, { acousticOpenHat, 0 }, { rimClick, 0 }, { acousticTom, 0 }, { tambourine, 0 }, { crash, 0 } }} },
        // Ska: off-beat hats, snare on three of the half bar, fast.
        { "Ska", 10, 7, 32, { "1.......1.......", "....1.......1...", "..2...2...2...2.", "..3...3...3...3.",
                              "..3...3...3...3.", "..........................4.4.44", "1...............", "4..............................." },
          "1.......1.2.....", "2.2.2.2.2.2.2.2.",
          {{ { acousticKick, 1 }, { acousticSnare, 2 }, { acousticHat, 2 }, { acousticOpenHat, 1 }, { rimClick, 1 }, { acousticTom, 2 }, { woodBlock, 0 }, { crash, 1 } }} },
        // Soul: a pocket groove, snare on two and four with ghosts, tambourine.
        { "Soul", 10, 7, 32, { "1.......1.2.....", "....1..c....1..c", "2.3.2.3.2.3.2.3.", "..............3.",
                               "....3.......3...", "............................4.4.", "....3.......3...", "................" },
          "1.....2...1.....", "2.2.2.2.2.2.2.2.",
          {{ { acousticKick, 2 }, { acousticSnare, 1 }, { acousticHat, 2 }, { acousticOpenHat, 1 }, { palmas, 0 }, { acousticTom, 1 }, { tambourine, 0 }, { crash, 1 } }} },
        // Soundtrack: cinematic toms, booms and swells.
        { "Soundtrack", 0, 7, 32, { "1...............1...............", "............................3333", "................", "1...............................",
                                    "................", "1.....2.....3...1.....2...3.3.3.", "....3.......3...", "....................2..........." },
          "1.......1.......1...............", "..3...3...3...3.",
          {{ { surdo, 0 }, { acousticSnare, 0 }, { shaker, 2 }, { crash, 1 }, { snap, 1 }, { malletTom, 0 }, { triangle, 0 }, { impact, 1 } }} },
        // Techno: a straight four on the floor, rumbling off-beats, rimshots, no swing.
        { "Techno", 0, 7, 32, { "1...1...1...1...", "................................", "3333333333333333", "..2...2...2...2.",
                                "....3.......3...", "................................", "...2.....2...2..", "4..............................." },
          "1...1...1...1..1", "3.3.3.3.3.3.3.3.",
          {{ { kick909, 2 }, { snare909, 0 }, { hat909, 1 }, { openHat909, 1 }, { clap909, 1 }, { tom808, 1 }, { rimClick, 0 }, { noiseSweep, 0 } }} },
        // Trance: four on the floor at 138, off-beat open hat, claps, long rolls.
        { "Trance", 0, 7, 32, { "1...1...1...1...", "........................3.3.3333", "..3...3...3...3.", "..2...2...2...2.",
                                "....2.......2...", "................................", "3.3.3.3.3.3.3.3.", "1..............................." },
          "1...1...1...1...", "3233323332333233",
          {{ { kick909, 1 }, { snare909, 1 }, { hat909, 0 }, { openHat909, 0 }, { clap909, 0 }, { tom808, 0 }, { shaker, 0 }, { reverseCymbal, 0 } }} },
        // Trap: half time at 140, 808 boom, snare on three, hat rolls.
        { "Trap", 0, 7, 32, { "1......1..1.......1..1....4.....", "........1...............1.......", "2.2.2.2.2.2.2.2.", "......................4.........",
                              "........2...............2.......", "............................4.4.", "...4.......4.......4.......4....", "1..............................." },
          "1.........1..1....1.....1.......", "2.2.2.2.2222.2.2",
          {{ { kick808, 0 }, { snare808, 1 }, { hat808, 0 }, { openHat808, 1 }, { clap808, 0 }, { tom808, 1 }, { rimClick, 1 }, { subDrop, 0 } }} },
        // Tribal: floor toms and surdo in a pounding unison, shakers.
        { "Tribal", 0, 7, 32, { "1..1..1.1..1..1.", "................................", "3.3.3.3.3.3.3.3.", "................",
                                "....2.......2...", "1..2..1...2.2...1..2..1...2.2.44", "..3...3...3...3.", "1..............................." },
          "1.....1.1.....1.", "3.33.33.3.33.33.",
          {{ { surdo, 0 }, { djembeSlap, 1 }, { shaker, 0 }, { noiseCrash, 0 }, { palmas, 1 }, { talkingDrum, 1 }, { logDrum, 0 }, { impact, 0 } }} },
        // Trip hop: slow, heavy, swung break with a dusty snare.
        { "Trip Hop", 25, 7, 32, { "1.........1.....1......2..1.....", "....1.......1...", "2.2.2.2.2.2.2.2.", "..............3.",
                                   "................", "............................4.4.", "...3.......3....", "1..............................." },
          "1.....2...1.....1.....2....1....", "2.3.2.3.2.3.2.3.",
          {{ { lofiKick, 2 }, { lofiSnare, 0 }, { lofiHat, 0 }, { lofiOpenHat, 0 }, { rimClick, 1 }, { malletTom, 1 }, { conga, 2 }, { crackle, 0 } }} },
        // Tropical: dembow-like kick and snare, marimba-like log drum.
        { "Tropical", 5, 7, 32, { "1...1...1...1...", "...1..1....1..1.", "2.3.2.3.2.3.2.3.", "................",
                                  "......2.......2.", "............................4.4.", "3..3..3.3..3..3.", "..3.......3....." },
          "1...1..21...1...", "2.22.22.2.22.22.",
          {{ { kick808, 1 }, { timbale, 1 }, { shaker, 2 }, { acousticOpenHat, 1 }, { snap, 0 }, { bongo, 1 }, { logDrum, 1 }, { bongo, 0 } }} },
        // Urban: modern hip hop, 808 kick, clap on two and four, triplet-ish rolls.
        { "Urban", 10, 7, 32, { "1.....1...1.....1..2....1.......", "....1.......1...", "2.2.2.2.2.2.2.2.", "..............3.",
                                "....2.......2...", "............................4.4.", "..3.......3.....", "1..............................." },
          "1......1..1.....1.....2...1.....", "2.2.2.2.22222.2.",
          {{ { kick808, 0 }, { snare808, 0 }, { hat808, 1 }, { openHat808, 0 }, { clap808, 1 }, { tom808, 0 }, { blip, 1 }, { subDrop, 1 } }} },
        // World: a 12/8 bell with djembe, dundun and shekere.
        { "World", 0, 6, 24, { "1.....1.....", "..1.....1.1.", "2.22.22.22.2", "........................",
                               "...2.....2..", "..................4.4444", ".3..3..3..3.", "1.1.11.1.1.1" },
          "1..2..1..2..", "2.2.2.2.2.2.",
          {{ { djembeBass, 1 }, { djembeSlap, 0 }, { shaker, 1 }, { fingerCymbal, 0 }, { palmas, 0 }, { tabla, 1 }, { conga, 1 }, { agogo, 1 } }} },
    };
    return table;
}

/** The styles that get one more, busiest preset ("… Fills"): the genres most rolled in. Their
    count makes the factory set the size that the first-run check expects. */
inline const std::set<juce::String>& stylesWithFills()
{
    static const std::set<juce::String> names { "House", "Techno", "Hip Hop", "Trap", "Drum & Bass", "Rock", "Pop", "Funk", "Jazz",
                                                "Latin", "Reggae", "Dubstep", "Breakbeat", "Disco", "Afro", "R&B", "Jungle", "Garage" };
    return names;
}

//==============================================================================
/** One factory preset: its name, style, content and the sample number (1-based, 0 none) per track. */
struct FactoryPreset
{
    juce::String name;
    int style = 0;                     // index into styles()
    int intensity = 0;                 // 1 to 5; the kit plays at 2
    int variation = 0;                 // 0 to 2
    bool kit = false;
    bool smart = false;                // the first run marks it smart (TQFactory::smartPresetNames)
    tqtest::PresetContent content;
    std::array<std::uint16_t, 8> samples {};
};

/** The genre tag of a style's name (index into TQGenres::genreNames), 0 when there is none. */
inline int genreOf (const juce::String& name)
{
    for (size_t g = 1; g < TQGenres::genreNames.size(); ++g)
        if (name == TQGenres::genreNames[g])
            return (int) g;

    return 0;
}

/** The character of a lane at a step: a lane of half the range repeats. */
inline char laneAt (const char* lane, int steps, int s)
{
    const int n = (int) std::strlen (lane);
    return n == steps ? lane[s] : n * 2 == steps ? lane[s % n] : '.';
}

/** The seconds one step lasts at the reference tempo. */
inline double stepSeconds (int noteLength)
{
    return TQPlayhead::noteLengthFactors[(size_t) juce::jlimit (0, TQPlayhead::numNoteLengths - 1, noteLength)] * 4.0 * 60.0 / referenceTempo;
}

/** The peak of a groove's mix, estimated the way the engine plays it: one voice per track
    (a new note replaces the sounding one), the swing, step and track volumes as stored, over
    two passes so that tails reaching into the next pass count. Pitch and ratchets are left
    out; the target leaves room for them. */
inline double estimatePeak (const tqtest::PresetContent& c, const std::vector<juce::AudioBuffer<float>>& buffers,
                            const std::array<std::uint16_t, 8>& samples, int steps)
{
    const double stepLength = stepSeconds (c.tracks[0].noteLength) * sampleRate;
    const int length = (int) std::ceil (stepLength * steps * 2) + 1;
    std::vector<float> mix ((size_t) length, 0.0f);

    for (size_t t = 0; t < 8; ++t)
    {
        if (samples[t] == 0)
            continue;

        const auto& b = buffers[(size_t) samples[t] - 1];
        const auto* d = b.getReadPointer (0);
        const auto& track = c.tracks[t];
        std::vector<std::pair<int, float>> notes;   // onset and gain
        const double swing = TQTrackSettings::shuffleToSwingRatio (track.shuffle);   // a pair of steps splits at this share

        for (int pass = 0; pass < 2; ++pass)
            for (int s = 0; s < steps; ++s)
                if (const auto& step = track.steps[(size_t) s]; step.active)
                    notes.emplace_back ((int) (((pass * steps + (s & ~1)) + (s & 1) * 2.0 * swing) * stepLength),
                                        TQTrackBase::velocityToGain (step.volume) * track.volume);

        for (size_t i = 0; i < notes.size(); ++i)
        {
            const int onset = notes[i].first;
            const int end = juce::jmin (length, i + 1 < notes.size() ? notes[i + 1].first : length, onset + b.getNumSamples());

            for (int q = onset; q < end; ++q)
                mix[(size_t) q] += d[q - onset] * notes[i].second;
        }
    }

    float peak = 0.0f;

    for (auto v : mix)
        peak = juce::jmax (peak, std::abs (v));

    return peak;
}

/** The mix of a style's tracks before the headroom scaling: kick and snare lead. */
inline constexpr std::array<float, 8> roleVolumes { 1.0f, 0.9f, 0.6f, 0.55f, 0.8f, 0.8f, 0.7f, 0.65f };

/** Which grooves SMART rolls from out of the box: in every style the Groove and Drive
    intensities of all three variations (six of its thirteen or fourteen presets), the steady
    middle of the style; not the kit, the sparse intros or the busy peaks and fills. */
inline bool isSmartPlan (bool kit, int intensity)
{
    return ! kit && (intensity == 2 || intensity == 3);
}

/** Every factory preset, built from the style table: for each style a kit (a plain groove
    with its sounds), three variations at four rising intensities, and for the most rolled
    styles one busier groove with fills. Sample numbers count makeSampleList from 1. */
inline std::vector<FactoryPreset> makePresets (const std::vector<juce::AudioBuffer<float>>& buffers)
{
    std::vector<FactoryPreset> presets;
    std::set<std::string> rhythmsSoFar;
    const char* intensityNames[] = { "", "Intro", "Groove", "Drive", "Peak", "Fills" };

    for (size_t si = 0; si < styles().size(); ++si)
    {
        const auto& style = styles()[si];
        const int genre = genreOf (style.genre);
        const int L = style.steps;
        const int beat = style.noteLength == 7 ? 4 : style.noteLength == 6 ? 3 : 2;
        const bool rolls = juce::StringArray::fromTokens ("Trap|Urban|R&B|Future|Grime", "|", "").contains (style.genre);   // hat rolls

        struct Plan { int variation, intensity; bool kit; };
        std::vector<Plan> plans { { 0, 2, true } };

        for (int v = 0; v < 3; ++v)
            for (int i = 1; i <= 4; ++i)
                plans.push_back ({ v, i, false });

        if (stylesWithFills().count (style.genre) != 0)
            plans.push_back ({ 0, 5, false });

        for (const auto& plan : plans)
        {
            FactoryPreset p;
            p.style = (int) si;
            p.intensity = plan.intensity;
            p.variation = plan.variation;
            p.kit = plan.kit;
            p.smart = isSmartPlan (plan.kit, plan.intensity);
            const auto base = juce::String (style.genre).replaceCharacters ("&", "+");
            p.name = plan.kit ? base + " Kit"
                              : base + " " + intensityNames[plan.intensity] + (plan.variation > 0 ? " " + juce::String (plan.variation + 1) : juce::String());
            p.content.tags = { (std::uint8_t) genre, 0, 0 };
            juce::Random rng ((juce::int64) (0x7ac7e4a + si * 977 + (size_t) plan.variation * 31 + (size_t) plan.intensity * 7 + (plan.kit ? 5 : 0)));

            for (size_t t = 0; t < 8; ++t)
            {
                auto sound = style.sounds[t];

                if ((plan.variation == 1 && t == 0) || (plan.variation == 2 && t == 1))
                    sound.variant = (sound.variant + 1) % kinds[(size_t) sound.kind].count;

                p.samples[t] = (std::uint16_t) (1 + firstSampleOf (sound.kind) + juce::jmin (sound.variant, kinds[(size_t) sound.kind].count - 1));

                auto& track = p.content.tracks[t];
                track.range.start = 0;
                track.range.end = (std::uint8_t) (L - 1);
                track.shuffle = style.swing;
                track.noteLength = (std::uint8_t) style.noteLength;
                track.volume = roleVolumes[t];

                if (plan.kit && t == 7)
                    continue;   // a kit's groove is plain: no effects, and of the toms one call at the end

                if (plan.kit && t == 5)
                {
                    track.steps[(size_t) (L - beat)].active = true;
                    continue;
                }

                // A variation's own lane comes in one intensity earlier, so that its intro
                // already differs from the first variation's.
                const int earlier = (plan.variation == 1 && t == 0) || (plan.variation == 2 && (t == 2 || t == 6)) ? 1 : 0;

                const char* lane = style.lanes[t];
                int rotate = 0;

                if (plan.variation == 1 && t == 0)
                    lane = style.altKick;
                if (plan.variation == 2 && t == 2)
                    lane = style.altHat;

                if (plan.variation == 2 && t == 6)
                {
                    // The percussion answers from the other half of the phrase, or an eighth later.
                    bool halvesDiffer = false;
                    for (int s = 0; s < L / 2; ++s)
                        halvesDiffer = halvesDiffer || laneAt (lane, L, s) != laneAt (lane, L, s + L / 2);
                    rotate = halvesDiffer ? L / 2 : 2;
                }

                for (int s = 0; s < L; ++s)
                {
                    const char c = laneAt (lane, L, (s + L - rotate) % L);
                    int from = 0;
                    bool ghost = false;

                    if (c >= '1' && c <= '5')
                        from = juce::jmax (1, c - '0' - earlier);
                    else if (c >= 'a' && c <= 'e')
                        from = juce::jmax (1, c - 'a' + 1 - earlier), ghost = true;

                    // The busiest groove plays its bar-end fill at the end of the first bar too.
                    if (from == 0 && plan.intensity >= 5 && t == 5 && s < L / 2)
                    {
                        const char later = laneAt (lane, L, s + L / 2);
                        if (later >= '1' && later <= '5' && s >= L / 2 - beat * 1)
                            from = 4;
                    }

                    if (from == 0 || from > plan.intensity)
                        continue;

                    auto& step = track.steps[(size_t) s];
                    step.active = true;

                    if (plan.kit)
                        continue;

                    const bool onBeat = s % beat == 0;

                    if (plan.intensity >= 3)
                        step.volume = (std::uint8_t) (onBeat ? 112 : 86 + rng.nextInt (16));
                    if (ghost)
                        step.volume = (std::uint8_t) (52 + rng.nextInt (10));
                    if (plan.intensity >= 4 && (t == 2 || t == 6))
                        step.pitch = (std::uint8_t) (58 + 2 * rng.nextInt (3));
                    if (plan.intensity >= 4 && t == 5)
                        step.pitch = (std::uint8_t) juce::jlimit (48, 72, 66 - (s % (beat * 2)) * 2);   // fills fall in pitch
                    if (plan.intensity >= 5 && (t == 2 || t == 6))
                        step.pan = (std::int8_t) (rng.nextInt (31) - 15);
                    if (rolls && t == 2 && plan.intensity >= 4 && s % 8 == 6)
                        step.density = (std::uint8_t) (1 + (s / 8) % 2);
                    if (plan.intensity >= 5 && t == 1 && s >= L - beat)
                        step.density = 1;   // a roll into the next pass
                }
            }

            // A rhythm that another preset already has gets a soft percussion note of its own.
            const auto key = [&p]
            {
                std::string k;
                for (const auto& track : p.content.tracks)
                    for (const auto& s : track.steps)
                        k += s.active ? '1' : '0';
                return k;
            };

            for (int tries = 0; tries < L && rhythmsSoFar.count (key()) != 0; ++tries)
            {
                auto& step = p.content.tracks[6].steps[(size_t) ((si * 5 + (size_t) tries * 2 + 1) % (size_t) L)];
                if (! step.active)
                {
                    step.active = true;
                    step.volume = p.kit ? 100 : 60;
                }
            }

            rhythmsSoFar.insert (key());

            // Headroom: the whole mix scaled to the target peak (never louder than the roles allow).
            const double peak = estimatePeak (p.content, buffers, p.samples, L);
            const double scale = peak > 0.0 ? juce::jmin (mixTargetPeak / peak, 1.0 / (double) roleVolumes[0]) : 1.0;

            for (auto& track : p.content.tracks)
                track.volume = (float) juce::jlimit (0.05, 1.0, std::floor (track.volume * scale * 1000.0) / 1000.0);

            p.content.level = tqtest::PresetLibraryWriter::levelOf (p.content.tracks);
            p.content.complexityPercent = (std::uint8_t) (p.content.level * 20);
            presets.push_back (std::move (p));
        }
    }

    return presets;
}

inline std::vector<FactoryPreset> makePresets()
{
    return makePresets (makeSampleBuffers());
}

/** The checked-in content/factory/TQFactoryContents.h for these presets: their count and the
    names of the smart ones, in preset order. */
inline juce::String contentsHeader (const std::vector<FactoryPreset>& presets)
{
    juce::StringArray smart;

    for (const auto& p : presets)
        if (p.smart)
            smart.add (p.name);

    juce::String h;
    h << "#pragma once\n\n"
      << "// Written by tq_make_factory_soundset --contents from the factory sound set it makes; do not edit.\n\n"
      << "#include <array>\n\n"
      << "/** What the factory sound set holds. */\n"
      << "namespace TQFactory\n{\n"
      << "/** The factory sound set: for every genre a kit and twelve grooves, and for eighteen of them\n"
      << "    one more. The Factory folder holds these and the preset \"Empty\"; the first-run check offers\n"
      << "    the download until it does. */\n"
      << "inline constexpr int factoryPresetCount = " << (int) presets.size() << ";\n"
      << "inline constexpr int factoryFolderFileCount = factoryPresetCount + 1;\n\n"
      << "/** The factory presets that an install marks smart, so that SMART rolls from the first run:\n"
      << "    in every style the Groove and Drive grooves of its three variations. */\n"
      << "inline constexpr std::array<const char*, " << smart.size() << "> smartPresetNames {\n";

    for (const auto& name : smart)
        h << "    \"" << name << "\",\n";

    h << "};\n} // namespace TQFactory\n";
    return h;
}

//==============================================================================
/** A preset's rhythm: the set of active steps of each track, as a key. */
inline std::string rhythmOf (const tqtest::PresetContent& c)
{
    std::string k;

    for (const auto& track : c.tracks)
        for (const auto& s : track.steps)
            k += s.active ? '1' : '0';

    return k;
}

/** The figures the factory set is held to. */
struct Figures
{
    int presets = 0;
    int distinctRhythms = 0;
    int fewestRhythmsInAStyle = 0;
    juce::String styleWithFewest;
    double loudestEstimate = 0.0;
};

inline Figures figuresOf (const std::vector<FactoryPreset>& presets, const std::vector<juce::AudioBuffer<float>>& buffers)
{
    Figures f;
    std::set<std::string> all;
    std::map<int, std::set<std::string>> perStyle;

    for (const auto& p : presets)
    {
        const auto r = rhythmOf (p.content);
        all.insert (r);
        perStyle[p.style].insert (r);
        f.loudestEstimate = juce::jmax (f.loudestEstimate, estimatePeak (p.content, buffers, p.samples, styles()[(size_t) p.style].steps));
    }

    f.presets = (int) presets.size();
    f.distinctRhythms = (int) all.size();
    f.fewestRhythmsInAStyle = std::numeric_limits<int>::max();

    for (const auto& [style, rhythms] : perStyle)
    {
        if ((int) rhythms.size() < f.fewestRhythmsInAStyle)
        {
            f.fewestRhythmsInAStyle = (int) rhythms.size();
            f.styleWithFewest = styles()[(size_t) style].genre;
        }
    }

    return f;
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
            return std::make_tuple (presets[i].name, s[0], s[1], s[2], s[3], s[4], s[5], s[6], s[7]);
        }, presets.size());
        w.write (0xDD59C622, (std::uint16_t) presets.size());
        w.write (0x5C26F3BC, sampleNames);
        w.finish();
    }

    return out.getMemoryBlock();
}

/** A preset's file as the archive stores it, its tracks pointing at the factory samples. */
inline juce::MemoryBlock presetFile (FactoryPreset p, const std::vector<juce::String>& sampleNames, const juce::File& scratch)
{
    for (size_t t = 0; t < 8; ++t)
        if (p.samples[t] != 0)
            p.content.tracks[t].samplePath = juce::String (factorySamplesFolderName) + "/" + sampleNames[(size_t) p.samples[t] - 1];

    juce::MemoryBlock block;

    if (tqtest::PresetLibraryWriter::writePreset (scratch, p.content))
        scratch.loadFileAsData (block);

    return block;
}

/** Writes the whole archive: index, samples, presets (stored entries). False on failure. */
inline bool writeArchive (const juce::File& target)
{
    const auto buffers = makeSampleBuffers();
    const auto presets = makePresets (buffers);
    const auto sampleNames = makeSampleList();
    auto samples = std::make_shared<std::vector<juce::MemoryBlock>>();
    auto index = std::make_shared<juce::MemoryBlock> (makePackIndex (presets, sampleNames));
    auto presetFiles = std::make_shared<std::vector<juce::MemoryBlock>>();
    const auto scratch = juce::File::createTempFile (".tqp");

    for (const auto& b : buffers)
        samples->push_back (wavFile (b));

    for (const auto& p : presets)
    {
        presetFiles->push_back (presetFile (p, sampleNames, scratch));

        if (presetFiles->back().isEmpty())
        {
            scratch.deleteFile();
            return false;
        }
    }

    scratch.deleteFile();

    // A fixed date keeps the archive's bytes the same from build to build.
    const juce::int64 date = juce::Time (2026, 0, 1, 0, 0).toMilliseconds();
    tqk::ZipWriter zip;
    zip.addEntry ([index] { return std::make_unique<juce::MemoryInputStream> (*index, false); }, 0, packIndexFileName, date);

    for (size_t i = 0; i < samples->size(); ++i)
        zip.addEntry ([samples, i] { return std::make_unique<juce::MemoryInputStream> ((*samples)[i], false); },
                      0, "_samples/s" + juce::String ((int) i), date);

    for (size_t i = 0; i < presetFiles->size(); ++i)
        zip.addEntry ([presetFiles, i] { return std::make_unique<juce::MemoryInputStream> ((*presetFiles)[i], false); },
                      0, "_presets/p" + juce::String ((int) i) + presetExtension, date);

    target.getParentDirectory().createDirectory();
    juce::TemporaryFile temp (target);

    {
        juce::FileOutputStream out (temp.getFile());

        if (! out.openedOk() || ! zip.writeToStream (out, (double*) nullptr))
            return false;

        out.flush();

        if (out.getStatus().failed())
            return false;
    }

    return temp.overwriteTargetFileWithTemporary();
}

} // namespace tqfactory
