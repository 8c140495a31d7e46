#pragma once

#include "TQTrack.h"

/** The operations that rewrite a track's pattern as a whole: reset, copy, shift, the pitch
    snap to the dice's scale, a new on/off lane, the REMIX variation and the triplet
    template. Each works under the track's lock and announces its change through the
    track's listeners (remix and template only change the array they are given). */
class TQPatternEditor
{
public:
    /** An empty pattern: no step locks, default joins and steps; nothing on a locked track. */
    static void reset (TQTrack& track);

    /** Copies count groups of steps from another track (or this one), or with all the whole
        pattern, its joins and its play settings. Never holds two track locks. */
    static void copyFromOther (TQTrack& track, TQTrack* other, std::uint8_t fromGroup, std::uint8_t toGroup,
                               std::uint8_t count, bool all);

    /** Rotates the pattern by one step (or by one join group) inside the range. */
    static void shiftPattern (TQTrack& track, bool left);

    /** Moves every unlocked step's pitch to the nearest note of the dice's scale. */
    static void fitPitchToScale (TQTrack& track);

    /** A new on/off lane from the dice; locked steps keep their state. */
    static void randomizeSteps (TQTrack& track, bool notifyRandomized);

    /** Moves about a fifth of the active unlocked steps of the array to free unlocked places;
        in the linear group only places of the availability mask are free (none for 0). */
    static void remixPattern (TQTrack& track, TQTrackBase::Step* steps, std::uint32_t availabilityMask);

    /** The built-in triplet pattern of track 0 or 1 into the array. */
    static void generateTripletTemplate (TQTrack& track, TQTrackBase::Step* steps, std::uint8_t trackIndex);

    /** A default step of that track at that index. */
    static TQTrackBase::Step defaultStep (const TQTrack& track, std::uint8_t index);
};
