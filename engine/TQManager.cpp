#include "TQManager.h"

#include "TQPlayhead.h"
#include "TQProcessor.h"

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
}

TQManager::~TQManager()
{
    // Running jobs may still touch the tracks and managers: stop them first.
    pool.cancelAllJobs();
}

void TQManager::setMasterVolume (float newVolume)
{
    if (! std::isfinite (newVolume))
        return;

    masterVolume = juce::jlimit (0.0f, 1.0f, newVolume);
}
