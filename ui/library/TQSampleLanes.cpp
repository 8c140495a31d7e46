/*
 * Creates the lanes as children of a given parent and keeps them in track order, so that a lane's
 * place in the array is its track's index. Events from the manager are passed on to the lanes: a
 * randomization runs the dice animation, a swap exchanges two lanes and a selection repaints them.
 */
#include "TQSampleLanes.h"

#include "TQButton.h"
#include "TQPlayhead.h"

TQSampleLanes::TQSampleLanes (TQManager& m, juce::Component& parent, TQSampleLane::Dialogs& d)
    : manager (m), dialogs (d)
{
    for (size_t i = 0; i < lanes.size(); ++i)
    {
        lanes[i] = std::make_unique<TQSampleLane> (manager, (std::uint8_t) i, *this);
        parent.addAndMakeVisible (*lanes[i]);
    }

    manager.addListener (this);
}

TQSampleLanes::~TQSampleLanes()
{
    // The timers stop first because their callbacks reach into the lanes that are deleted below.
    lanePressAnimator.stopTimer();
    laneReleaseAnimator.stopTimer();
    manager.removeListener (this);

    for (auto& lane : lanes)
        lane.reset();
}

TQSampleLane* TQSampleLanes::getSampleLane (int trackIndex)
{
    return juce::isPositiveAndBelow (trackIndex, (int) lanes.size()) ? lanes[(size_t) trackIndex].get() : nullptr;
}

void TQSampleLanes::randomizeAll()
{
    // One undo step; a locked sample stays (the manager's own roll of every track).
    manager.randomizeSamples();
}

void TQSampleLanes::startDiceAnimation()
{
    // The tick count picks the lane, and one past the last lane gives null and does nothing.
    // setState only makes the dice look pressed, so no sample is rolled here.
    lanePressAnimator.callAfterDelay (50, [this]
    {
        if (auto* lane = getSampleLane (lanePressAnimator.tickCount))
            lane->diceButton->setState (juce::Button::buttonDown);
    });

    laneReleaseAnimator.callAfterDelay (100, [this]
    {
        if (auto* lane = getSampleLane (laneReleaseAnimator.tickCount))
            lane->diceButton->setState (juce::Button::buttonNormal);
    });
}

void TQSampleLanes::updateLights()
{
    const bool playing = manager.getPlayhead().isPlaying();

    for (auto& lane : lanes)
    {
        if (lane == nullptr)
            continue;

        auto& sample = lane->sample;
        const bool lit = playing && sample.isLoaded() && sample.isSounding();

        if (lane->trackButton->getToggleState() != lit)
            lane->trackButton->setToggleState (lit, juce::dontSendNotification);
    }
}

void TQSampleLanes::wasRandomized()
{
    startDiceAnimation();
}

void TQSampleLanes::tracksSwapped (std::uint8_t a, std::uint8_t b)
{
    if (a >= lanes.size() || b >= lanes.size() || a == b)
        return;

    // Each lane keeps its track object and takes that track's new index; the parent's next
    // layout puts them in track order.
    std::swap (lanes[a], lanes[b]);
    lanes[a]->setTrackIndex (a);
    lanes[b]->setTrackIndex (b);
}

void TQSampleLanes::selectedTrackChanged (std::uint8_t)
{
    // All lanes repaint because the one that was selected before must lose its background too.
    for (auto& lane : lanes)
        if (lane != nullptr)
            lane->repaint();
}
