#pragma once

#include "TQSample.h"
#include "TQTrackBase.h"
#include "TQTrackState.h"

#include <juce_core/juce_core.h>

#include <optional>

/** A live track's stored state as values: what the track's lock guards copied for saving,
    the sample file a stored path names loaded into the sample, and the sound and the steps
    that checked stored data gives. The track applies them through its own setters. */
class TQTrackStore
{
public:
    /** The parts of a stored state that the track's lock guards, from the pattern and the
        sample (plain values and shared strings: no allocation, for a caller holding the lock). */
    static TQTrackState::Copied copyForSaving (const TQTrackBase::PatternState& pattern, const TQSample& sample);

    /** Loads the sample file that a stored path names, or clears the sample for "". A path
        that climbs out of its folder or names something that is not a regular file loads
        nothing. Returns the text that names a missing file, "" when none is missing. */
    static juce::String loadSampleFile (TQSample& sample, const juce::String& path, std::uint8_t trackIndex);

    /** The sound of checked stored data. */
    static TQTrackState::Sound soundOf (const TQTrackState::Data& data) noexcept;

    /** The steps that checked stored data leaves: its records over the current steps, every
        pitch the fixed note when one is given. */
    static TQTrackBase::Pattern storedSteps (const TQTrackState::Data& data, const TQTrackBase::Pattern& current,
                                             std::optional<std::uint8_t> fixedPitch) noexcept;
};
