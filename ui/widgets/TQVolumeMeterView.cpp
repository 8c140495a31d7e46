#include "TQVolumeMeterView.h"

#include "TQDefaultLAF.h"
#include "TQManager.h"
#include "TQMasterLevels.h"
#include "TQPalette.h"
#include "TQTrack.h"
#include "tqkRealtimeScope.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace
{
    // Raised by levelsRose on any thread; the drainer hands it to the meters' clock.
    std::atomic<bool> levelsRosePending { false };
}

TQVolumeMeterView::TQVolumeMeterView (TQManager& m, std::uint8_t ch, bool narrow)
    : manager (m), channel (ch), narrowBars (narrow)
{
    clock->add (*this);
}

TQVolumeMeterView::~TQVolumeMeterView()
{
    clock->remove (*this);
}

void TQVolumeMeterView::levelsRose() noexcept
{
    tqk::RealtimeQueueDrainer::markPending (levelsRosePending);
}

TQVolumeMeterView::Clock::Clock()
{
    tqk::RealtimeQueueDrainer::add (*this, levelsRosePending);
}

TQVolumeMeterView::Clock::~Clock()
{
    tqk::RealtimeQueueDrainer::remove (*this);
    cancelPendingUpdate();
    stopTimer();
}

void TQVolumeMeterView::Clock::add (TQVolumeMeterView& meter)
{
    meters.addIfNotAlreadyThere (&meter);

    // A new meter may have something to show at once; the first quiet tick stops the timer.
    if (! isTimerRunning())
        startTimer (tickMilliseconds);
}

void TQVolumeMeterView::Clock::remove (TQVolumeMeterView& meter)
{
    meters.removeFirstMatchingValue (&meter);

    if (meters.isEmpty())
        stopTimer();
}

void TQVolumeMeterView::Clock::timerCallback()
{
    bool busy = false;

    for (int i = 0; i < meters.size(); ++i)
        busy = meters.getUnchecked (i)->update() || busy;

    // Every reading silent and every bar down: nothing moves until a level rises again.
    if (! busy)
        stopTimer();
}

void TQVolumeMeterView::Clock::handleAsyncUpdate()
{
    if (meters.isEmpty() || isTimerRunning())
        return;

    startTimer (tickMilliseconds);
    timerCallback();
}

const TQMasterLevels* TQVolumeMeterView::findMasterLevels() const
{
    if (masterLevels != nullptr)
        return masterLevels;

    if (auto* editor = findParentComponentOfClass<juce::AudioProcessorEditor>())
        return dynamic_cast<const TQMasterLevels*> (editor->getAudioProcessor());

    return nullptr;
}

bool TQVolumeMeterView::isInShownWindow() const
{
    // Component::isShowing also asks the window system whether the window is minimised, a
    // round trip to the display server: too dear for every meter fifty times a second.
    for (const juce::Component* c = this; c != nullptr; c = c->getParentComponent())
    {
        if (! c->isVisible())
            return false;

        if (c->getParentComponent() == nullptr)
            return c->isOnDesktop();
    }

    return false;
}

std::pair<float, float> TQVolumeMeterView::readLevels() const
{
    if (channel == masterChannel)
    {
        if (auto* source = findMasterLevels())
            return { source->getMasterPeakLeft(), source->getMasterPeakRight() };
    }
    else if (auto* track = manager.getTrack (channel))
    {
        return { track->getPeakLeft(), track->getPeakRight() };
    }

    return { 0.0f, 0.0f };
}

bool TQVolumeMeterView::update()
{
    const auto [left, right] = readLevels();

    // Readings under the floor never raise a bar: the levels only ever approach them.
    const bool sounding = left >= floorLevel || right >= floorLevel;

    if (! isInShownWindow())
    {
        // Shown again, the meter is painted whole, from zero. While its source sounds the
        // ticks go on, so that it follows at once when shown.
        levelA = levelB = 0.0f;
        shownA = shownB = 0.0f;
        return sounding;
    }

    levelA = levelA - (levelA - right) * 0.5f;
    levelB = levelB - (levelB - left) * 0.5f;

    const auto a = shownLevel (levelA), b = shownLevel (levelB);
    const auto colour = a > 0.0f || b > 0.0f ? getBarColour() : shownColour;

    if (a != shownA || b != shownB || colour != shownColour)
    {
        shownA = a;
        shownB = b;
        shownColour = colour;
        ++repaintsAsked;
        repaint();
    }

    return sounding || a > 0.0f || b > 0.0f;
}

juce::Colour TQVolumeMeterView::getBarColour() const
{
    if (channel != masterChannel)
        if (auto* track = manager.getTrack (channel))
            return TQPalette::bright (track->getSettings().getColourIndex());

    return TQPalette::brightText;
}

void TQVolumeMeterView::paint (juce::Graphics& g)
{
    const auto a = shownLevel (levelA), b = shownLevel (levelB);

    // A hard-panned source still shows its one side.
    if (a <= 0.0f && b <= 0.0f)
        return;

    const auto w = (float) getWidth(), h = (float) getHeight();
    const auto barWidth = w * (narrowBars ? 0.10f : 0.34f);

    g.setColour (getBarColour());

    const auto w1 = juce::jmin (w, barWidth);
    const auto ha = juce::jmin (h, h * a);
    g.fillRect (0.0f, h - ha, w1, ha);

    const auto w2 = juce::jmin (w - w1, barWidth);
    const auto hb = juce::jmin (h, h * b);
    g.fillRect (w - w2, h - hb, w2, hb);
}
