/*
 * Joins a 0 to 100 slider and its percentage label to the manager's global complexity. A drag goes
 * through sliderValueChanged to the label, the manager and, in a plug-in, the host. A value set
 * from the model takes the same path but stops after the label, because the manager already holds
 * it.
 */
#include "TQComplexitySlider.h"

#include "TQHostValueMap.h"
#include "TQManager.h"
#include "TQPalette.h"
#include "TQResources.h"
#include "TQRunMode.h"

TQComplexitySlider::TQComplexitySlider (TQManager& m) : manager (m)
{
    setComponentID ("Complexity");

    slider.setSliderStyle (juce::Slider::LinearHorizontal);
    slider.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    slider.setMouseCursor (juce::MouseCursor::PointingHandCursor);
    slider.setLookAndFeel (&look);
    slider.setRange (0.0, 100.0, 1.0);
    slider.setTooltip ("This slider allows you to adjust the complexity of the pattern Tactera will generate next. Moving it to the left will result in a simpler pattern with fewer notes, while shifting it to the right will create a busier, more complex pattern.");
    slider.setName ("COMPLEXITY");
    slider.setComponentID ("slider");
    addAndMakeVisible (slider);
    // The listener is added after the range is set, so the set-up cannot write a value into the
    // manager.
    slider.addListener (this);

    valueLabel.setName ("valuelabel");
    valueLabel.setText (juce::String ((int) slider.getValue()) + "%", juce::dontSendNotification);
    valueLabel.setJustificationType (juce::Justification::centred);
    valueLabel.setColour (juce::Label::textColourId, TQPalette::text);
    valueLabel.setBorderSize ({ 0, 0, 0, 0 });
    addAndMakeVisible (valueLabel);
}

TQComplexitySlider::~TQComplexitySlider()
{
    slider.removeListener (this);
    // The slider must let go of the look before that member is destroyed.
    slider.setLookAndFeel (nullptr);
}

void TQComplexitySlider::sliderValueChanged (juce::Slider*)
{
    // The label is set before the early return, as a value that came from the manager still has to
    // be shown.
    valueLabel.setText (juce::String ((int) slider.getValue()) + "%", juce::dontSendNotification);

    const auto v = (std::uint8_t) juce::jlimit (0, 100, (int) slider.getValue());

    if (v == manager.getGlobalComplexityPercentage())
        return;

    // The slider sends the host value itself, only in the plug-ins, and tells no listener.
    manager.setGlobalComplexityPercentage (v, false, false);

    if (! isRunningStandalone())
        manager.getControlsManager().setValueNotifyingHost (TQControlsManager::complexityId, TQHostValueMap::Percent::normalised (v));
}

void TQComplexitySlider::resized()
{
    // At 200 by 40 the slider takes 182 pixels and e is 4, so the label starts at 186 and is 200 -
    // 8 - 182 = 10 wide and 32 high.
    const auto W = getWidth(), H = getHeight();
    const auto sw = juce::jmin (W, (int) ((float) W * 0.91f));
    slider.setBounds (0, 0, sw, H);

    const auto e = (int) ((float) H * 0.10f);
    valueLabel.setBounds (sw + e, e, juce::jmax (0, W - 2 * e - sw), juce::jmax (0, H - 2 * e));
    valueLabel.setFont (TQResources::getNexaBoldFont ((float) H * 0.38f, 0.1f));
}

void TQComplexitySlider::enablementChanged()
{
    bool disabled = false;

    // The parents count too: the control also dims when a panel around it is disabled.
    for (auto* c = static_cast<juce::Component*> (this); c != nullptr; c = c->getParentComponent())
        disabled |= ! c->isEnabled();

    setAlpha (disabled ? 0.5f : 1.0f);
}
