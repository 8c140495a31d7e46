#pragma once

#include "TQSequencerMode.h"
#include "TQTrack.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>

/** The text of a pan value: "L25", "C" or "R7". */
juce::String panValueText (std::int8_t pan);

/** The name of a MIDI note, 60 giving "C3"; empty outside 0 to 127. */
juce::String noteNameText (int note);

/** The repeat count that a density shows (1, 2, 3, 4, 6 or 8); densities beyond the table
    show its last entry. */
int densityRepeatCount (int density) noexcept;

/** One step of one track inside a track row: on or off, or the value of the current lane,
    or its flam, in the track's colours. It takes no mouse clicks; the row edits it. */
class TQTrackStepView : public juce::Component
{
public:
    TQTrackStepView (TQTrack& track, const TQTrackBase::Step& step, int stepIndex);

    void paint (juce::Graphics& g) override;

    TQTrack& track;
    const TQTrackBase::Step& step;
    const std::uint8_t index;

    bool inRange = true;
    bool hasSample = false;
    bool playing = false;
    TQSequencerMode lane = TQSequencerMode::steps;
    bool flamView = false;

    /** The value bar drawn by the last paint, in cell coordinates. */
    juce::Rectangle<float> barArea;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TQTrackStepView)
};
