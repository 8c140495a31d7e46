#pragma once

#include "TQTrack.h"

/** The one door tests have into a live track's private parts: its lock, to hold it as a
    busy editor thread would; its listener list, to announce as the track does; the
    render's loop count, to count as the render does; and the generators of its rolls, to
    seed them for a repeatable run. */
struct TQTrackTestAccess
{
    static TQRenderLock& lockOf (TQTrack& track) noexcept                 { return track.lock; }
    static const TQRenderLock& lockOf (const TQTrack& track) noexcept     { return track.lock; }

    static tqk::ListenerList<TQTrack::Listener>& listenersOf (TQTrack& track) noexcept   { return track.listeners; }

    static std::uint8_t countLoopForInfinity (TQTrack& track) noexcept    { return track.render.countLoopForInfinity(); }

    static juce::Random& rollRandomOf (TQTrack& track) noexcept           { return track.rolls.random; }
    static juce::Random& infinityRandomOf (TQTrack& track) noexcept       { return track.rolls.infinityRandom; }
};
