/*
 * Stores shuffle and delay along with the values derived from them.
 */
#include "TQTrackSettings.h"

int TQTrackSettings::delayToSamples (int milliseconds, double sampleRate) noexcept
{
    // Multiplying in 64 bits avoids overflow, and whole numbers drop fractions: 10 ms at 44100
    // gives 10 * 11025 / 250 = 441.
    return (int) ((std::int64_t) milliseconds * ((std::int64_t) sampleRate / 4) / 250);
}

void TQTrackSettings::setShuffle (double newShuffle) noexcept
{
    shuffle = newShuffle;
    swingRatio = shuffleToSwingRatio (newShuffle);
}

void TQTrackSettings::setDelay (int milliseconds, double sampleRate) noexcept
{
    delay = milliseconds;
    delaySamples = delayToSamples (milliseconds, sampleRate);
}

void TQTrackSettings::updateDelaySamples (double sampleRate) noexcept
{
    delaySamples = delayToSamples (delay.load(), sampleRate);
}
