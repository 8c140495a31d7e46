/*
 * Passes preview requests to the track's player through shared flags and values, and keeps the
 * loop count and peaks that the player reports.
 */
#include "TQTrackRender.h"

TQTrackRender::TQTrackRender (TQTrackBase& track, Owner& o)
    : owner (o), player (track, *this)
{
}

void TQTrackRender::prepare (double sampleRate, int blockSize)
{
    player.prepare (sampleRate);
    effects.prepare (sampleRate, blockSize);
}

void TQTrackRender::requestPreview (bool on, std::uint8_t note, float velocity) noexcept
{
    // Stored before the flag is raised, so the render that takes the request finds this note and
    // velocity.
    previewNote = note;
    previewVelocity = on ? velocity : 0.0f;

    if (on)
    {
        // Withdraws a release not yet taken, which would otherwise end the new preview.
        previewReleaseRequested = false;
        previewRequested = true;
    }
    else
    {
        previewRequested = false;
        previewReleaseRequested = true;
    }
}

bool TQTrackRender::takePreviewRequest (std::uint8_t& note, float& velocity) noexcept
{
    if (! previewRequested.exchange (false))
        return false;

    note = previewNote.load();
    velocity = previewVelocity.load();
    return true;
}

std::uint8_t TQTrackRender::countLoopForInfinity() noexcept
{
    // One atomic step: a restart that the message thread stores meanwhile is counted from,
    // never overwritten by the count from before it.
    auto count = infinityCount.load();

    while (count < 255 && ! infinityCount.compare_exchange_weak (count, (std::uint8_t) (count + 1))) {}

    // After a successful exchange count still holds the old value: 3 stores and returns 4. At 255
    // it stays, never wrapping to 0.
    return count < 255 ? (std::uint8_t) (count + 1) : count;
}

void TQTrackRender::reportPeaks (float left, float right) noexcept
{
    peakLeft.exchange (left);
    peakRight.exchange (right);
}
