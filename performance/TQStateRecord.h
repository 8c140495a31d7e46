#pragma once

#include "TQPlayhead.h"
#include "TQTrackStateValues.h"
#include "tqkFile.h"

#include <array>
#include <cstdint>

/** One track as a state record holds it: its plain values and its sample file. */
struct TQTrackStateRecord : TQTrackStateValues
{
    tqk::File sampleFile;
};

/** One saved state of the sequencer: the eight tracks, the master volume, the transport's
    tempo and manual trigger (undo ring) and the performance cue and solo flags (snapshots).
    `saved` and `locked` belong to a snapshot slot, not to the state. */
struct TQStateRecord
{
    bool valid = false;
    bool saved = false;
    bool locked = false;

    /** The sample files were not taken yet: the capture ran on the audio thread, which copies
        no file references; the message thread fills them in from the tracks. */
    bool filesPending = false;

    std::array<TQTrackStateRecord, 8> tracks;
    double tempo = TQPlayhead::defaultTempo;
    bool manualTrigger = false;
    float masterVolume = 0.9f;
    std::array<bool, 8> cueFlags {};
    std::array<bool, 9> soloFlags {};
};
