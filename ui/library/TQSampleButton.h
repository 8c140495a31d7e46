#pragma once

#include "TQButton.h"
#include "TQSample.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <memory>

class TQManager;
class TQSampleManager;
class TQTrack;

/** A text button that names the sample of one track, with two arrows that step to the
    previous or next audio file of the sample's folder. A button that stands for all tracks
    shows "Selected: ALL" instead, without arrows. The button follows its track object: when
    two tracks swap places it keeps naming and stepping the same track. */
class TQSampleButton : public juce::TextButton,
                       public TQSample::Listener
{
public:
    TQSampleButton (TQManager& manager, std::uint8_t trackIndex, bool flatBackground, bool showsAll);
    ~TQSampleButton() override;

    void fileChanged (TQSample&) override;
    void resized() override;
    void paint (juce::Graphics& g) override;

    /** The index the track has now (it changes when tracks are swapped). */
    std::uint8_t getTrackIndex() const noexcept;

    TQManager& manager;
    TQSampleManager& sampleManager;
    TQTrack& track;
    TQSample& sample;

    const bool flatBackground;
    const bool showsAll;
    float cornerPercent = 0.0f;
    float textHeightPercent = 25.0f;
    bool dragging = false;

    std::unique_ptr<TQDrawableButton> previousButton, nextButton;

private:
    void stepSample (std::int16_t direction);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TQSampleButton)
};
