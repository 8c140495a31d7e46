/*
 * Carries a track's state between its live and its stored form. For saving, pattern and sample are
 * copied into one record; for loading, the sample file is resolved and loaded, while sound and
 * steps are returned as values for the caller to apply.
 */
#include "TQTrackStore.h"

TQTrackState::Copied TQTrackStore::copyForSaving (const TQTrackBase::PatternState& pattern, const TQSample& sample)
{
    TQTrackState::Copied copied;
    copied.path = sample.getPathToSave();
    copied.steps = pattern.steps;
    copied.range = pattern.range;
    copied.joinGroups = pattern.joinGroups;
    copied.startPosition = sample.getStartPosition();
    copied.endPosition = sample.getEndPosition();
    copied.fadeIn = sample.getFadeIn();
    copied.fadeOut = sample.getFadeOut();
    copied.reversed = sample.isReversed();
    return copied;
}

juce::String TQTrackStore::loadSampleFile (TQSample& sample, const juce::String& path, std::uint8_t trackIndex)
{
    if (path.isEmpty())
    {
        sample.clearFile();
        return {};
    }

    const auto found = TQTrackState::resolveStoredSample (path, trackIndex);
    const auto& resolved = found.file;
    const bool unresolved = found.unresolved, climbs = found.climbs;

    // The file loaded already stays, as loadFile would keep it: its sound is in memory, so the
    // disk is not asked again. The reference (with its URL) is only built for a file that is
    // really requested.
    if (! unresolved && ! climbs && sample.isLoadedFromPath (resolved.getFullPathName()))
        return {};

    // An unresolved path has no file to name, so the stored text itself is reported; otherwise it
    // is the full path. Either way the sample stays as it was.
    if (unresolved || climbs || ! TQSample::isRegularFile (resolved))
        return unresolved ? path : resolved.getFullPathName();

    sample.loadFile (tqk::File (resolved), false);
    return {};
}

TQTrackState::Sound TQTrackStore::soundOf (const TQTrackState::Data& d) noexcept
{
    return { d.startPosition, d.endPosition, d.fadeIn, d.fadeOut, d.reverse, d.lockParams, d.tune,
             d.cutoff, d.resonance, (std::uint8_t) d.filterType, d.filterActive };
}

TQTrackBase::Pattern TQTrackStore::storedSteps (const TQTrackState::Data& d, const TQTrackBase::Pattern& current,
                                                std::optional<std::uint8_t> fixedPitch) noexcept
{
    auto pattern = current;

    // Records fill from the first step: with 16 stored, steps 0 to 15 are replaced and those from
    // 16 on stay current.
    for (int i = 0; i < d.numStoredSteps; ++i)
        pattern[(size_t) i] = d.steps[(size_t) i];

    // Comes after the copy, so that the steps kept from current get the fixed pitch too.
    if (fixedPitch)
        for (auto& s : pattern)
            s.pitch = *fixedPitch;

    return pattern;
}
