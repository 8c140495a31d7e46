/*
 * Builds the eight track strips, the master strip and the reset button, and lays them out in
 * proportion to the panel's size. Edits and model changes pass through the strips themselves; the
 * panel's own action is the reset, which it hands to the controls manager.
 */
#include "TQVolumeMixerPanel.h"

#include "TQMidiLearnAction.h"

namespace
{
int percentOf (int value, double percent) noexcept   { return (int) ((double) value * percent / 100.0); }
} // namespace

TQVolumeMixerPanel::TQVolumeMixerPanel (TQManager& m)
    : manager (m)
{
    for (std::uint8_t i = 0; i < 8; ++i)
    {
        strips[i] = std::make_unique<TQVolumeChannelView> (manager, i);
        addAndMakeVisible (*strips[i]);
    }

    masterStrip = std::make_unique<TQVolumeChannelView> (manager, TQVolumeChannelView::masterIndex);
    addAndMakeVisible (*masterStrip);
    masterStrip->setComponentID (TQMidiLearn::volumeMasterActionName);

    resetButton = std::make_unique<juce::TextButton> ("RESET");
    addAndMakeVisible (*resetButton);
    resetButton->setLookAndFeel (&resetLAF);
    resetButton->setComponentID (TQMidiLearn::resetMixerActionName);
    resetButton->onClick = [this] { resetMixer(); };
}

TQVolumeMixerPanel::~TQVolumeMixerPanel()
{
    // resetLAF is a member of this panel, so the button lets go of it before it is deleted.
    resetButton->setLookAndFeel (nullptr);
    resetButton.reset();
    masterStrip.reset();

    for (auto it = strips.rbegin(); it != strips.rend(); ++it)
        it->reset();
}

void TQVolumeMixerPanel::resetMixer()
{
    auto& actions = manager.getActionManager();
    // Groups the separate changes of the reset into a single undo action.
    actions.startAction();
    manager.getControlsManager().resetMixer();
    actions.endAction();
}

void TQVolumeMixerPanel::paint (juce::Graphics& g)
{
    const auto W = (float) getWidth(), H = (float) getHeight();
    // Fills the corners that the rounded card leaves uncovered.
    g.fillAll (juce::Colour (backgroundColour));
    g.setColour (juce::Colour (cardColour));
    g.fillRoundedRectangle (0.0f, 0.0f, W, H, W * 0.004f);
}

void TQVolumeMixerPanel::resized()
{
    const auto W = getWidth(), H = getHeight();
    const auto sw = percentOf (W, 6.3);
    const auto y = percentOf (H, 13.69);
    const auto h = percentOf (H, 80.0);

    // At a width of 1000 each strip is 63 wide, so the row runs from 188 to 692.
    auto x = percentOf (W, 18.8);
    auto left = 8 * sw;

    for (auto& strip : strips)
    {
        const auto w = juce::jmax (0, juce::jmin (sw, left));
        strip->setBounds (x, y, w, h);
        x += w;
        left -= w;
    }

    // The master strip copies a track strip's width and is placed by its right edge: at a width of
    // 1000 it spans 757 to 820.
    const auto w0 = strips[0]->getWidth();
    masterStrip->setBounds (percentOf (W, 82.0) - w0, y, w0, h);
    resetButton->setBounds (percentOf (W, 83.1), percentOf (H, 83.5), juce::jmax (0, percentOf (W, 7.0)),
                            juce::jmax (0, percentOf (H, 5.0)));
}
