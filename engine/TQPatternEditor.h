#pragma once

#include "TQScales.h"
#include "TQTrackBase.h"

#include <juce_core/juce_core.h>

/** The rewrites of a pattern as a whole, on the arrays they are given: the default steps,
    the copy of step groups, the shift, the pitch snap to a scale, a new on/off lane, the
    REMIX variation and the triplet template. The track takes its lock, hands them its
    pattern and announces what changed. None allocates: remixes also run on the audio
    thread (infinity re-rolls). */
class TQPatternEditor
{
public:
    using Step = TQTrackBase::Step;
    using Pattern = TQTrackBase::Pattern;
    using JoinGroups = TQTrackBase::JoinGroups;

    /** A default step of the track at that position, at that index. */
    static Step defaultStep (std::uint8_t trackIndex, std::uint8_t index);

    /** Copies n steps from the group fromGroup of source to the group toGroup of steps
        (groups of groupSize steps); a join that would not hold the copied step there is
        dropped. source is read as it was, even when it is steps itself. */
    static void copyGroups (Pattern& steps, const Pattern& source, std::uint8_t fromGroup, std::uint8_t toGroup,
                            int groupSize, int n);

    /** Rotates the pattern by one step (or by one join group, with its join) inside the range;
        false when nothing moves, with steps and groups as they were. */
    static bool shiftPattern (Pattern& steps, JoinGroups& groups, const TQTrackRange& range, bool triplet, bool left);

    /** Moves every unlocked step's pitch to the nearest note of the scale at that root; false
        for a scale without degrees, which changes nothing. */
    static bool fitPitchToScale (Pattern& steps, int root, const TQScaleDegrees& degrees);

    /** The on/off lane from the mask (bit i for step i); locked steps keep their state. */
    static void applyStepMask (Pattern& steps, std::uint32_t mask);

    /** Moves about a fifth of the active unlocked steps of the array to free unlocked places;
        with useMask only places of the availability mask are free (none for 0). */
    static void remixPattern (Step* steps, std::uint32_t availabilityMask, bool useMask, juce::Random& random);

    /** The built-in triplet pattern of track 0 or 1 into the array. */
    static void generateTripletTemplate (Step* steps, std::uint8_t trackIndex, juce::Random& random);
};
