/*
 * Rewrites a pattern's steps, keeping no state between calls; the remix and the triplet template
 * draw their variation from the random source passed in. Each step carries its join range as
 * absolute indices, so code that puts a step in a new place also rewrites joinStart and joinEnd;
 * equal values mean a single note. Locked steps stay as they are in the shift, the scale fit, the
 * step mask and the remix, while joining and separating clear locks and the triplet template
 * replaces every step, locked or not.
 */
#include "TQPatternEditor.h"

#include "TQDice.h"

#include <boost/container/static_vector.hpp>

#include <random>

namespace
{
    using Step = TQTrackBase::Step;

    // Step lists live on the stack: remixes also run on the audio thread (infinity re-rolls).
    template <typename T>
    using PerStep = boost::container::static_vector<T, TQTrackBase::numSteps>;

    // Fisher-Yates from the back: position i - 1 swaps with one drawn from 0 to i - 1, itself
    // included, and is then final. Lists of zero or one element skip the loop.
    template <typename Vector>
    void shuffleList (Vector& list, std::uint32_t seed)
    {
        std::mt19937 rng (seed);

        for (size_t i = list.size(); i > 1; --i)
        {
            std::uniform_int_distribution<size_t> pick (0, i - 1);
            std::swap (list[i - 1], list[pick (rng)]);
        }
    }
}

// Track positions past the eighth reuse the pitch table, so index 9 gets the pitch of index 1. The
// step joins only itself.
Step TQPatternEditor::defaultStep (std::uint8_t trackIndex, std::uint8_t index)
{
    Step s;
    s.pitch = TQDice::defaultTrackPitches[trackIndex % 8];
    s.joinStart = s.joinEnd = index;
    return s;
}

//==============================================================================
void TQPatternEditor::copyGroups (Pattern& steps, const Pattern& source, std::uint8_t fromGroup, std::uint8_t toGroup,
                                  int s, int n)
{
    // Joins hold absolute positions, so they travel the same distance: with s = 4, group 1 to
    // group 3 shifts by 8, and step 5 joined 4 to 7 becomes step 13 joined 12 to 15.
    const int shift = ((int) toGroup - (int) fromGroup) * s;

    for (int i = 0; i < n; ++i)
    {
        const int from = fromGroup * s + i;
        const int to = toGroup * s + i;

        // Both indices rise together, so once either leaves the pattern the rest would too.
        if (from >= TQTrackBase::numSteps || to >= TQTrackBase::numSteps)
            break;

        auto step = source[(size_t) from];
        const int js = step.joinStart + shift;
        const int je = step.joinEnd + shift;

        // The range is tested before the casts below, which would wrap a negative start into a
        // large index.
        if (js <= to && je >= to && js >= 0 && je < TQTrackBase::numSteps)
        {
            step.joinStart = (std::uint8_t) js;
            step.joinEnd = (std::uint8_t) je;
        }
        else
        {
            step.joinStart = step.joinEnd = (std::uint8_t) to;
        }

        steps[(size_t) to] = step;
    }
}

//==============================================================================
bool TQPatternEditor::shiftPattern (Pattern& steps, JoinGroups& groups, const TQTrackRange& range, bool triplet, bool left)
{
    const int start = range.start, end = range.end;

    if (start >= end)
        return false;

    const int s = triplet ? 3 : 4;
    const auto row = (size_t) (triplet ? 1 : 0);
    const int firstGroup = start / s, lastGroup = juce::jmin (7, end / s);
    bool joined = false;

    // A size equal to s means the group's steps are single, so one other size in the range is
    // enough to switch from moving steps to moving groups.
    for (int g = firstGroup; g <= lastGroup; ++g)
        joined = joined || groups[row][(size_t) g] != s;

    if (! joined)
    {
        PerStep<int> unlocked;

        for (int i = start; i <= end; ++i)
            if (! steps[(size_t) i].lock)
                unlocked.push_back (i);

        if (unlocked.empty())
            return false;

        // Copied out first, since the loop below would otherwise read places it has already
        // overwritten.
        PerStep<Step> contents;

        for (auto i : unlocked)
            contents.push_back (steps[(size_t) i]);

        const auto n = unlocked.size();

        for (size_t k = 0; k < n; ++k)
        {
            // Left takes the next unlocked step's content, right the previous one's, wrapping
            // round. With range 0 to 3 and step 1 locked, left gives 0 the content of 2, 2 that of
            // 3 and 3 that of 0. Adding n - 1 keeps the unsigned index from going below zero.
            auto value = contents[left ? (k + 1) % n : (k + n - 1) % n];
            value.joinStart = value.joinEnd = (std::uint8_t) unlocked[k];
            steps[(size_t) unlocked[k]] = value;
        }
    }
    else
    {
        if (firstGroup == lastGroup)
            return false;

        // Whole groups move, with every step they hold, so a group of two joined notes
        // keeps its second note.
        PerStep<int> movable;

        for (int g = firstGroup; g <= lastGroup; ++g)
        {
            bool free = true;

            // One locked step pins its whole group, and the other groups rotate past it.
            for (int i = g * s; i < g * s + s && i < TQTrackBase::numSteps; ++i)
                free = free && ! steps[(size_t) i].lock;

            if (free)
                movable.push_back (g);
        }

        if (movable.size() < 2)
            return false;

        struct GroupContent
        {
            std::array<Step, 4> steps;
            std::uint8_t join;
        };

        PerStep<GroupContent> contents;

        for (auto g : movable)
        {
            GroupContent c {};
            for (int k = 0; k < s; ++k)
                c.steps[(size_t) k] = steps[(size_t) (g * s + k)];
            c.join = groups[row][(size_t) g];
            contents.push_back (c);
        }

        const auto n = movable.size();

        for (size_t k = 0; k < n; ++k)
        {
            const auto& c = contents[left ? (k + 1) % n : (k + n - 1) % n];
            const int base = movable[k] * s;

            for (int i = 0; i < s; ++i)
            {
                auto value = c.steps[(size_t) i];
                // Steps land as single notes while the group's size moves with them below; the
                // joins come back once cycleJoin runs over the groups, as rejoinAllGroups does.
                value.joinStart = value.joinEnd = (std::uint8_t) (base + i);
                steps[(size_t) (base + i)] = value;
            }

            groups[row][(size_t) movable[k]] = c.join;
        }
    }

    return true;
}

//==============================================================================
bool TQPatternEditor::fitPitchToScale (Pattern& steps, int root, const TQScaleDegrees& degrees)
{
    if (degrees.empty())
        return false;

    // Adding twelve octaves keeps the remainder from going negative when the note lies below the
    // root.
    auto inScale = [&] (int note) { return degrees.contains ((note - root + 12 * 12) % 12); };

    for (auto& s : steps)
    {
        if (s.lock)
            continue;

        const int p = s.pitch;

        for (int k = 0; k <= 2 * 128; ++k)
        {
            // k = 0, 1, 2, 3, 4 tries offsets 0, +1, -1, +2, -2, so the nearest note wins and a
            // tie goes up: pitch 61 on a major scale at root 0 becomes 62, not 60.
            const int offset = (k + 1) / 2 * (k % 2 == 1 ? 1 : -1);
            const int candidate = juce::jlimit (0, 127, p + offset);
            s.pitch = (std::uint8_t) candidate;

            if (inScale (candidate))
                break;
        }
    }

    return true;
}

//==============================================================================
void TQPatternEditor::applyStepMask (Pattern& steps, std::uint32_t mask)
{
    // Shifting a 32-bit mask by i is defined only below 32, which limits how long the pattern may
    // be.
    for (int i = 0; i < TQTrackBase::numSteps; ++i)
        if (! steps[(size_t) i].lock)
            steps[(size_t) i].active = ((mask >> i) & 1u) != 0;
}

//==============================================================================
void TQPatternEditor::remixPattern (Step* steps, std::uint32_t mask, bool useMask, juce::Random& random)
{
    if (steps == nullptr)
        return;

    PerStep<int> active;

    for (int i = 0; i < TQTrackBase::numSteps; ++i)
        if (steps[i].active && ! steps[i].lock)
            active.push_back (i);

    if (active.empty())
        return;

    shuffleList (active, (std::uint32_t) random.nextInt());
    // A fifth, rounded down but at least one: 4 active steps move 1, 12 move 2.
    const auto n = juce::jmax<size_t> (1, active.size() / 5);

    for (size_t k = 0; k < n; ++k)
        steps[active[k]].active = false;

    // In the linear group the mask names the steps no other grouped track plays: an empty
    // one leaves nothing to switch on.
    PerStep<int> free;

    // Steps just switched off count as free too, so one may come straight back. Without the mask
    // that guarantees n places and the number of active steps holds; with it, fewer may come on.
    for (int i = 0; i < TQTrackBase::numSteps; ++i)
        if (! steps[i].active && ! steps[i].lock && (! useMask || ((mask >> i) & 1u) != 0))
            free.push_back (i);

    shuffleList (free, (std::uint32_t) random.nextInt());

    for (size_t k = 0; k < n && k < free.size(); ++k)
        steps[free[k]].active = true;
}

//==============================================================================
void TQPatternEditor::generateTripletTemplate (Step* steps, std::uint8_t trackIndex, juce::Random& random)
{
    if (steps == nullptr || trackIndex > 1)
        return;

    // Indexed by track, then variant. Hits are step indices from 0 to 23, eight groups of three,
    // and -1 fills unused slots, which the last loop skips.
    static constexpr std::array<std::array<std::array<int, 4>, 4>, 2> templates
    {{
        {{ { 0, 6, 12, 18 }, { 0, 12, -1, -1 }, { 0, 6, 12, 18 }, { 0, 12, -1, -1 } }},
        {{ { 9, 21, -1, -1 }, { 9, 21, -1, -1 }, { 3, 9, 15, 21 }, { 3, 9, 15, -1 } }}
    }};

    for (std::uint8_t i = 0; i < TQTrackBase::numSteps; ++i)
    {
        steps[i] = Step();
        steps[i].pitch = TQDice::defaultTrackPitches[trackIndex];
        steps[i].joinStart = steps[i].joinEnd = i;
    }

    const auto variant = (size_t) random.nextInt (4);

    for (auto i : templates[trackIndex][variant])
        if (i >= 0)
            steps[i].active = true;
}

//==============================================================================
bool TQPatternEditor::joinSteps (Pattern& steps, std::uint8_t first, std::uint8_t last) noexcept
{
    const auto lo = juce::jmin (first, last);
    // The ends may come in either order: 5 and 2 join 2 to 5. Only the upper end is clamped; a
    // lower end past the pattern is refused before anything is written.
    const auto hi = (std::uint8_t) juce::jmin<int> (juce::jmax (first, last), TQTrackBase::numSteps - 1);

    if (lo >= TQTrackBase::numSteps)
        return false;

    // Steps outside the range keep their join values, so a longer join must be separated before
    // shorter ones replace it, as cycleJoin does when it advances to size 2.
    for (int i = lo; i <= hi; ++i)
    {
        steps[(size_t) i].lock = false;
        steps[(size_t) i].joinStart = lo;
        steps[(size_t) i].joinEnd = hi;
    }

    return true;
}

bool TQPatternEditor::separateSteps (Pattern& steps, std::uint8_t step) noexcept
{
    if (step >= TQTrackBase::numSteps)
        return false;

    // Read once before the loop, which rewrites this very step.
    const auto a = steps[step].joinStart;
    const auto b = steps[step].joinEnd;

    if (a == b)
        return false;

    for (int i = juce::jmin (a, b); i <= juce::jmin<int> (juce::jmax (a, b), TQTrackBase::numSteps - 1); ++i)
    {
        steps[(size_t) i].lock = false;
        steps[(size_t) i].joinStart = steps[(size_t) i].joinEnd = (std::uint8_t) i;
    }

    return true;
}

// Unlike separateSteps it ignores the stored joins, so steps that were already single lose their
// locks too.
void TQPatternEditor::separateAllSteps (Pattern& steps) noexcept
{
    for (std::uint8_t i = 0; i < TQTrackBase::numSteps; ++i)
    {
        steps[i].lock = false;
        steps[i].joinStart = steps[i].joinEnd = i;
    }
}
