#pragma once

#include "TQSequencerMode.h"
#include "TQTrack.h"
#include "TQTrackStepView.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <memory>
#include <vector>

class TQManager;

/** One row of the sequencer: the 32 step cells of one track and all mouse editing of its
    steps. A press, drag or release edits, in this order of precedence: the joins of a group
    (custom-steps mode), the step locks (the track's lock-steps mode), the flams (flam view),
    or the current lane. The row stays with its track object when tracks are swapped. */
class TQTrackView : public juce::Component,
                    public TQTrack::Listener,
                    public TQSample::Listener
{
public:
    TQTrackView (TQManager& manager, TQTrack& track);
    ~TQTrackView() override;

    void resized() override;
    void paint (juce::Graphics& g) override;
    void paintOverChildren (juce::Graphics& g) override;

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseMove (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;

    /** The topmost visible step cell at a point of the row, or null. */
    TQTrackStepView* stepViewAt (juce::Point<int> p) const;

    /** What a drag handle shows while this track is dragged onto another row. */
    juce::Image createDragImage (bool swap) const;

    void stepChanged (std::uint8_t track, std::uint8_t step) override;
    void patternChanged (bool relayout) override;
    void rangeChanged (std::uint8_t track, const TQTrackRange& range) override;
    void lockStepsChanged (std::uint8_t track, bool on) override;
    void tripletModeChanged (std::uint8_t track, bool on) override;
    void fileChanged (TQSample&) override;

    /** Sets the lane or the flam view of the row and of every cell, repainting the cells. */
    void setLane (TQSequencerMode newLane);
    void setFlamView (bool on);

    /** The cell of a step 0 to 31. */
    TQTrackStepView& getCell (int step) const   { return *cells[(size_t) juce::jlimit (0, 31, step)]; }

    TQManager& manager;
    TQTrack& track;
    std::array<std::unique_ptr<TQTrackStepView>, TQTrackBase::numSteps> cells;

    TQSequencerMode lane = TQSequencerMode::steps;
    bool flamView = false;
    std::uint8_t playingStep = 255;
    bool dropHighlight = false;
    bool lockEditMode = false;
    bool painting = false;
    bool paintValue = false;
    std::vector<std::uint8_t> paintedSteps, paintedLocks;
    bool valueDragActive = false;
    std::uint8_t dragStep = 0;
    int dragStartValue = 0;
    float pitchDragLength = 80.0f;
    std::uint8_t anchorStep = 255;
    int hoveredGroup = -1;

private:
    /** Custom-steps editing; the pitch lane, which hides its toggle, edits as usual. */
    bool customStepsEditing() const;
    int groupSize() const noexcept       { return track.getSettings().isTripletMode() ? 3 : 4; }
    int lastShownStep() const noexcept   { return track.getSettings().isTripletMode() ? 23 : 31; }
    void updateInRange (const TQTrackRange& range, bool repaintChanged);
    void setLaneValue (std::uint8_t step, TQSequencerMode valueLane, bool flam, int value);
    int laneValue (const TQTrackBase::Step& s, TQSequencerMode valueLane, bool flam) const noexcept;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TQTrackView)
};
