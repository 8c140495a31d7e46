/*
 * Builds the eight tracks once the managers they are given exist, registers the performance
 * manager as a listener on each, and ends running jobs before the tracks go.
 */
#include "TQManager.h"

#include "TQPlayhead.h"
#include "TQProcessor.h"
#include "TQTrack.h"

#include <cmath>

TQManager::TQManager (TQProcessor& p, TQPlayhead& ph)
    : processor (p),
      playhead (ph),
      midiManager (*this),
      actionManager (p, *this),
      performanceManager (*this),
      controlsManager (*this),
      presetManager (*this),
      sampleManager (*this)
{
    formatManager.registerBasicFormats();

    for (int i = 0; i < numTracks; ++i)
    {
        tracks[(size_t) i] = std::make_unique<TQTrack> (*this, formatManager, (std::uint8_t) i, playhead, midiManager);
        tracks[(size_t) i]->listeners.add (&performanceManager);
    }
}

TQManager::~TQManager()
{
    // Running jobs may still touch the tracks and managers: stop them first.
    pool.cancelAllJobs();

    // Destroyed here and not with the members, so the managers passed to each track still exist
    // while it goes.
    for (auto& t : tracks)
        t.reset();
}

void TQManager::setMasterVolume (float newVolume)
{
    if (! std::isfinite (newVolume))
        return;

    masterVolume = juce::jlimit (0.0f, 1.0f, newVolume);
}
