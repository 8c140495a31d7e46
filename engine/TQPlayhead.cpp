/*
 * Keeps the transport's tempo, rate and play state and derives the note lengths from them. Setters
 * take the render lock before they store a value, and those that announce a change call the
 * listeners while still holding it. Getters read each atomic without the lock, so a tempo and a
 * length read together may belong to different moments.
 */
#include "TQPlayhead.h"

#include "TQRunMode.h"

#include <cmath>

bool TQPlayhead::isValidTempo (double bpm) noexcept
{
    // Infinity is above zero too, but would make the lengths zero.
    return std::isfinite (bpm) && bpm > 0.0;
}

TQPlayhead::TQPlayhead (const TQRenderLock* lock)
    : syncToHost (! isRunningStandalone()),
      callbackLock (lock)
{
    recomputeLengths();
}

const TQRenderLock& TQPlayhead::getLock() const
{
    return callbackLock != nullptr ? *callbackLock : fallbackLock;
}

void TQPlayhead::recomputeLengths()
{
    // A whole note is four beats of 60 / tempo seconds: at 120 and 44100 it lasts 2 s, 88200
    // samples, and a sixteenth 5512.5.
    const double whole = 240.0 / tempo.load() * sampleRate.load();
    samplesPerWholeNote = whole;

    for (size_t i = 0; i < (size_t) numNoteLengths; ++i)
    {
        noteLengths[i] = noteLengthFactors[i] * whole;
        cellLengths[i] = 2.0 * noteLengthFactors[i] * whole;
    }
}

void TQPlayhead::startOwnClock (double rate, double bpm) noexcept
{
    syncToHost = false;
    sampleRate = rate;
    tempo = bpm;
    recomputeLengths();
    setPosition (0);
    playing = true;
}

void TQPlayhead::setSampleRate (double newSampleRate)
{
    if (! std::isfinite (newSampleRate) || newSampleRate <= 0.0)
        return;

    const TQRenderLock::ScopedLockType sl (getLock());
    sampleRate = newSampleRate;
    recomputeLengths();
}

void TQPlayhead::setTempo (double bpm)
{
    // Every length divides by the tempo, so a host or a stored state must not set it to zero.
    if (! isValidTempo (bpm) || bpm == tempo.load())
        return;

    const TQRenderLock::ScopedLockType sl (getLock());

    // The position keeps its musical place: from 120 to 60 the ratio is 2, so sample 88200 becomes
    // 176400. The ratio needs the old tempo, so this precedes the store.
    if (runsOwnClock())
    {
        // The render may advance the position meanwhile: rescale whatever it has reached.
        const double ratio = tempo.load() / bpm;
        auto current = position.load (std::memory_order_relaxed);

        while (! position.compare_exchange_weak (current, (std::int64_t) std::floor (ratio * (double) current),
                                                  std::memory_order_relaxed))
        {
        }
    }

    tempo = bpm;
    recomputeLengths();

    listeners.call ([this] (Listener& l) { l.tempoChanged (tempo.load()); });
}

void TQPlayhead::setPlaying (bool shouldPlay, bool restart)
{
    const TQRenderLock::ScopedLockType sl (getLock());

    // A start that follows the host keeps the position unless restart is set; stopping leaves it
    // where it is.
    if (shouldPlay && (restart || runsOwnClock()))
        setPosition (0);

    if (playing.load() != shouldPlay)
    {
        playing = shouldPlay;
        listeners.call (&Listener::playingChanged, shouldPlay);
        recomputeLengths();
    }
}

void TQPlayhead::setSyncToHost (bool on)
{
    if (syncToHost.load() == on)
        return;

    const TQRenderLock::ScopedLockType sl (getLock());
    syncToHost = on;
    listeners.call ([this] (Listener& l) { l.syncToHostChanged (syncToHost.load()); });
}

void TQPlayhead::setPerformanceMode (bool on)
{
    if (performanceMode.load() == on)
        return;

    const TQRenderLock::ScopedLockType sl (getLock());

    // Playback stops before the mode changes, since the mode can alter which clock runs; leaving
    // the mode stops nothing.
    if (on && playing.load())
    {
        playing = false;
        listeners.call (&Listener::playingChanged, false);
        recomputeLengths();
    }

    performanceMode = on;
    listeners.call (&Listener::performanceModeChanged, on);
}
