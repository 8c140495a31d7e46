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

    /** The steps from first to last (in either order, up to the last step) joined into one
        note, their locks cleared; false, changing nothing, for a first step past the end. */
    static bool joinSteps (Pattern& steps, std::uint8_t first, std::uint8_t last) noexcept;

    /** The join that holds the step parted into single steps, their locks cleared; false,
        changing nothing, when the step is joined to no other. */
    static bool separateSteps (Pattern& steps, std::uint8_t step) noexcept;

    /** Every step single, its lock cleared. */
    static void separateAllSteps (Pattern& steps) noexcept;

    /** Join group g's steps joined as its size on the grid says (advance: the size moves on
        to the next one first); edited() is called after each join or separation it makes,
        for a caller that announces them. Nothing for a group past the eighth. */
    template <typename Edited>
    static void cycleJoin (Pattern& steps, JoinGroups& groups, bool triplet, std::uint8_t g, bool advance, Edited&& edited);

    /** Every group's steps joined as its size says, without moving any size on. */
    static void rejoinAllGroups (Pattern& steps, JoinGroups& groups, bool triplet) noexcept
    {
        for (std::uint8_t g = 0; g < 8; ++g)
            cycleJoin (steps, groups, triplet, g, false, [] {});
    }
};

template <typename Edited>
void TQPatternEditor::cycleJoin (Pattern& steps, JoinGroups& groups, bool triplet, std::uint8_t g, bool advance, Edited&& edited)
{
    if (g >= 8)
        return;

    auto join = [&] (int first, int last) { if (joinSteps (steps, (std::uint8_t) first, (std::uint8_t) last)) edited(); };
    auto separate = [&] (int step) { if (separateSteps (steps, (std::uint8_t) step)) edited(); };
    auto& j = groups[triplet ? 1 : 0][g];

    if (triplet)
    {
        const int b = 3 * g;

        if (advance)
            j = (std::uint8_t) (4 - j);

        if (j == 3 || ! advance)
            separate (b);

        if (j == 1)
            join (b, b + 2);
        return;
    }

    const int b = 4 * g;

    if (advance)
        j = (std::uint8_t) (j % 4 + 1);

    if (j == 4 || ! advance)
        separate (b);

    if (j == 1 || j == 3)
    {
        join (b, b + 3);
    }
    else if (j == 2)
    {
        if (advance)
            separate (b);

        join (b, b + 1);
        join (b + 2, b + 3);
    }
}
