#pragma once

#include "TQManager.h"
#include "TQMultiCallAfterDelay.h"
#include "TQSampleLane.h"
#include "TQTrackButtonLAF.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <cstdint>
#include <memory>

/** The eight sample lanes of the library with what they share: the track buttons' look, the
    lights of the numbers while a track's sample sounds, the dice ripple after a randomisation
    and the "Randomize All" action. The lanes are added to the parent given, which lays them
    out and runs updateLights while the lights can be seen; the file dialog and the folder it
    starts in are the dialogs' holder's (the library panel's). */
class TQSampleLanes : public TQSampleLane::Owner,
                      private TQManager::Listener
{
public:
    TQSampleLanes (TQManager& manager, juce::Component& parent, TQSampleLane::Dialogs& dialogs);
    ~TQSampleLanes() override;

    TQSampleLane* getSampleLane (int trackIndex) override;
    TQTrackButtonLAF& getTrackButtonLook() override   { return trackButtonLook; }
    TQSampleLane::Dialogs& getDialogs() override      { return dialogs; }

    /** "Randomize All": a random other sample of its folder for every unlocked track, in one
        undo step. The manager announces the randomisation, which starts the dice ripple. */
    void randomizeAll();

    /** The dice of lane k shows pressed from 50 (k + 1) ms to 100 (k + 1) ms from now. */
    void startDiceAnimation();

    /** Lights the number of each lane whose track's sample sounds. */
    void updateLights();

    TQManager& manager;
    TQTrackButtonLAF trackButtonLook;
    TQMultiCallAfterDelay lanePressAnimator, laneReleaseAnimator;
    std::array<std::unique_ptr<TQSampleLane>, 8> lanes;

private:
    void wasRandomized() override;
    void tracksSwapped (std::uint8_t a, std::uint8_t b) override;
    void selectedTrackChanged (std::uint8_t) override;

    TQSampleLane::Dialogs& dialogs;

    JUCE_DECLARE_NON_COPYABLE (TQSampleLanes)
};
