#pragma once

#include "TQTextButtonResetLAF.h"
#include "TQVolumeChannelView.h"

#include <array>
#include <memory>

/** The mixer: the eight track strips and the master strip on a rounded card, and "RESET",
    which puts every volume and pan back to its default in one undo step. Holds no state and
    listens to nothing: the strips follow the model themselves. */
class TQVolumeMixerPanel : public juce::Component
{
public:
    static constexpr juce::uint32 backgroundColour = 0xff252533;
    static constexpr juce::uint32 cardColour = 0xff343548;

    explicit TQVolumeMixerPanel (TQManager& manager);
    ~TQVolumeMixerPanel() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    /** The "RESET" click. */
    void resetMixer();

    TQVolumeChannelView& getStrip (int trackIndex) noexcept   { return *strips[(size_t) juce::jlimit (0, 7, trackIndex)]; }
    TQVolumeChannelView& getMasterStrip() noexcept            { return *masterStrip; }
    juce::TextButton& getResetButton() noexcept               { return *resetButton; }

private:
    TQManager& manager;
    TQTextButtonResetLAF resetLAF;
    std::array<std::unique_ptr<TQVolumeChannelView>, 8> strips;
    std::unique_ptr<TQVolumeChannelView> masterStrip;
    std::unique_ptr<juce::TextButton> resetButton;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TQVolumeMixerPanel)
};
