#include "TQPatternEditor.h"

#include "TQRunMode.h"
#include "TQSession.h"

#include <boost/container/static_vector.hpp>

#include <random>

namespace
{
    using Step = TQTrackBase::Step;
    using Listener = TQTrack::Listener;

    // Step lists live on the stack: remixes also run on the audio thread (infinity re-rolls).
    template <typename T>
    using PerStep = boost::container::static_vector<T, TQTrackBase::numSteps>;

    void notifyPattern (TQTrack& track)
    {
        track.listeners.call ([] (Listener& l) { l.patternChanged (true); });
    }

    int groupSize (const TQTrack& track) noexcept   { return track.getSettings().isTripletMode() ? 3 : 4; }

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

    /** Runs fn with the track's lock flag lifted, for settings that are taken over whether
        or not the track is locked. The caller holds the track lock. */
    template <typename Fn>
    void whileUnlocked (TQTrack& track, Fn&& fn)
    {
        const bool wasLocked = track.getSettings().isTrackLocked();
        track.setLockTrackQuietly (false);
        fn();
        track.setLockTrackQuietly (wasLocked);
    }
}

Step TQPatternEditor::defaultStep (const TQTrack& track, std::uint8_t index)
{
    Step s;
    s.pitch = TQDice::defaultTrackPitches[track.getIndex() % 8];
    s.joinStart = s.joinEnd = index;
    return s;
}

//==============================================================================
void TQPatternEditor::reset (TQTrack& track)
{
    if (track.getSettings().isTrackLocked())
        return;

    const TQRenderLock::ScopedLockType sl (track.lock);
    track.resetLockSteps();

    track.setJoinGroupsQuietly (TQTrackBase::defaultJoinGroups);

    for (std::uint8_t g = 0; g < 8; ++g)
        track.cycleStepJoin (g, false);

    auto steps = track.getSteps();

    for (std::uint8_t i = 0; i < TQTrackBase::numSteps; ++i)
        steps[i] = defaultStep (track, i);

    if (track.manager->getLockMidiOutputNotes())
        for (auto& s : steps)
            s.pitch = track.dice.fixedPitch();

    track.setStepsQuietly (steps);
    notifyPattern (track);
}

//==============================================================================
void TQPatternEditor::copyFromOther (TQTrack& track, TQTrack* other, std::uint8_t fromGroup, std::uint8_t toGroup,
                                     std::uint8_t count, bool all)
{
    if (other == nullptr)
        return;

    if (all)
        fromGroup = toGroup = 0;

    if (fromGroup >= 8 || toGroup >= 8)
        return;

    // The other track's pattern is copied under its own lock first, so that the two track
    // locks are never held together; the copy inside one track reads the steps as they were.
    const auto copied = other->getPatternState();
    const auto& source = copied.steps;
    const auto& sourceJoinGroups = copied.joinGroups;
    const auto& sourceRange = copied.range;

    const TQRenderLock::ScopedLockType sl (track.lock);
    const int s = groupSize (track);
    const int n = all ? TQTrackBase::numSteps : s * count;
    const int shift = ((int) toGroup - (int) fromGroup) * s;
    auto steps = track.getSteps();

    for (int i = 0; i < n; ++i)
    {
        const int from = fromGroup * s + i;
        const int to = toGroup * s + i;

        if (from >= TQTrackBase::numSteps || to >= TQTrackBase::numSteps)
            break;

        auto step = source[(size_t) from];
        const int js = step.joinStart + shift;
        const int je = step.joinEnd + shift;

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

    track.setStepsQuietly (steps);

    if (other == &track)
    {
        auto groups = track.getJoinGroups();
        groups[0][toGroup] = groups[0][fromGroup];
        groups[1][toGroup] = groups[1][fromGroup];
        track.setJoinGroupsQuietly (groups);
        track.cycleStepJoin (toGroup, false);
    }
    else
    {
        track.setJoinGroupsQuietly (sourceJoinGroups);
    }

    notifyPattern (track);

    if (! all)
        return;

    const auto index = track.getIndex();
    const auto q = other->getSettings().getQuantization();

    if (q != track.getSettings().getQuantization() && ! track.getSettings().isTrackLocked())
    {
        track.setQuantizationQuietly (q);
        track.setTripletMode (q != 0 && q % 2 == 0);

        if (isRunningAsPlugin())
            track.manager->setValueNotifyingHost (17 + index, (float) q / 11.0f);

        if (track.getSettings().isTripletMode())
            notifyPattern (track);
    }

    track.listeners.call ([&track] (Listener& l) { l.quantizationChanged (track.getIndex(), track.getSettings().getQuantization()); });

    whileUnlocked (track, [&] { track.setRange (sourceRange); });
    track.setVolume (other->getSettings().getVolume(), true);
    track.setPan (other->getSettings().getPan(), true);

    // Shuffle and delay are written here directly: the render reads them under this track's
    // lock, so the callback lock is not needed (and must not be taken inside a track lock).
    track.setShuffleQuietly (other->getSettings().getShuffle());
    track.listeners.call ([&track] (Listener& l) { l.shuffleChanged (track.getIndex(), track.getSettings().getShuffle()); });

    track.setDelayQuietly (other->getSettings().getDelay());
    track.listeners.call ([&track] (Listener& l) { l.delayChanged (track.getIndex(), (double) track.getSettings().getDelay()); });
}

//==============================================================================
void TQPatternEditor::shiftPattern (TQTrack& track, bool left)
{
    if (track.getSettings().isTrackLocked() || track.dice.isLaneLocked (TQSequencerMode::steps))
        return;

    const TQRenderLock::ScopedLockType sl (track.lock);
    const auto range = track.getRange();
    const int start = range.start, end = range.end;

    if (start >= end)
        return;

    const int s = groupSize (track);
    const auto row = (size_t) (track.getSettings().isTripletMode() ? 1 : 0);
    const int firstGroup = start / s, lastGroup = juce::jmin (7, end / s);
    auto steps = track.getSteps();
    auto groups = track.getJoinGroups();
    bool joined = false;

    for (int g = firstGroup; g <= lastGroup; ++g)
        joined = joined || groups[row][(size_t) g] != s;

    if (! joined)
    {
        PerStep<int> unlocked;

        for (int i = start; i <= end; ++i)
            if (! steps[(size_t) i].lock)
                unlocked.push_back (i);

        if (unlocked.empty())
            return;

        PerStep<Step> contents;

        for (auto i : unlocked)
            contents.push_back (steps[(size_t) i]);

        const auto n = unlocked.size();

        for (size_t k = 0; k < n; ++k)
        {
            auto value = contents[left ? (k + 1) % n : (k + n - 1) % n];
            value.joinStart = value.joinEnd = (std::uint8_t) unlocked[k];
            steps[(size_t) unlocked[k]] = value;
        }
    }
    else
    {
        if (firstGroup == lastGroup)
            return;

        // Whole groups move, with every step they hold, so a group of two joined notes
        // keeps its second note.
        PerStep<int> movable;

        for (int g = firstGroup; g <= lastGroup; ++g)
        {
            bool free = true;

            for (int i = g * s; i < g * s + s && i < TQTrackBase::numSteps; ++i)
                free = free && ! steps[(size_t) i].lock;

            if (free)
                movable.push_back (g);
        }

        if (movable.size() < 2)
            return;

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
                value.joinStart = value.joinEnd = (std::uint8_t) (base + i);
                steps[(size_t) (base + i)] = value;
            }

            groups[row][(size_t) movable[k]] = c.join;
        }
    }

    track.setStepsQuietly (steps);
    track.setJoinGroupsQuietly (groups);

    for (std::uint8_t g = 0; g < 8; ++g)
        track.cycleStepJoin (g, false);

    notifyPattern (track);
}

//==============================================================================
void TQPatternEditor::fitPitchToScale (TQTrack& track)
{
    const TQRenderLock::ScopedLockType sl (track.lock);
    const auto root = (int) track.dice.scaleRoot.load();
    const auto degrees = track.dice.pitchScale.degrees;

    if (degrees.empty())
        return;

    auto inScale = [&] (int note) { return degrees.contains ((note - root + 12 * 12) % 12); };

    auto steps = track.getSteps();

    for (auto& s : steps)
    {
        if (s.lock)
            continue;

        const int p = s.pitch;

        for (int k = 0; k <= 2 * 128; ++k)
        {
            const int offset = (k + 1) / 2 * (k % 2 == 1 ? 1 : -1);
            const int candidate = juce::jlimit (0, 127, p + offset);
            s.pitch = (std::uint8_t) candidate;

            if (inScale (candidate))
                break;
        }
    }

    track.setStepsQuietly (steps);
    notifyPattern (track);
}

//==============================================================================
void TQPatternEditor::randomizeSteps (TQTrack& track, bool notifyRandomized)
{
    if (track.getSettings().isTrackLocked())
        return;

    const TQRenderLock::ScopedLockType sl (track.lock);
    std::uint32_t mask = 0;
    track.dice.generateStepMask (mask, track.getSettings().isLinearGroupActive());

    auto steps = track.getSteps();

    for (int i = 0; i < TQTrackBase::numSteps; ++i)
        if (! steps[(size_t) i].lock)
            steps[(size_t) i].active = ((mask >> i) & 1u) != 0;

    track.setStepsQuietly (steps);
    notifyPattern (track);

    if (notifyRandomized)
        track.listeners.call ([&track] (Listener& l) { l.stepsRandomized (track.getIndex()); });
}

//==============================================================================
void TQPatternEditor::remixPattern (TQTrack& track, Step* steps, std::uint32_t mask)
{
    if (track.getSettings().isTrackLocked() || steps == nullptr)
        return;

    PerStep<int> active;

    for (int i = 0; i < TQTrackBase::numSteps; ++i)
        if (steps[i].active && ! steps[i].lock)
            active.push_back (i);

    if (active.empty())
        return;

    shuffleList (active, (std::uint32_t) track.random.nextInt());
    const auto n = juce::jmax<size_t> (1, active.size() / 5);

    for (size_t k = 0; k < n; ++k)
        steps[active[k]].active = false;

    // In the linear group the mask names the steps no other grouped track plays: an empty
    // one leaves nothing to switch on.
    const bool useMask = track.getSettings().isLinearGroupActive();
    PerStep<int> free;

    for (int i = 0; i < TQTrackBase::numSteps; ++i)
        if (! steps[i].active && ! steps[i].lock && (! useMask || ((mask >> i) & 1u) != 0))
            free.push_back (i);

    shuffleList (free, (std::uint32_t) track.random.nextInt());

    for (size_t k = 0; k < n && k < free.size(); ++k)
        steps[free[k]].active = true;
}

//==============================================================================
void TQPatternEditor::generateTripletTemplate (TQTrack& track, Step* steps, std::uint8_t trackIndex)
{
    if (steps == nullptr || trackIndex > 1)
        return;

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

    const auto variant = (size_t) track.random.nextInt (4);

    for (auto i : templates[trackIndex][variant])
        if (i >= 0)
            steps[i].active = true;
}
