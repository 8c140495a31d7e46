/*
 * Lays out the root list, the scale button and the snap button in one row, and writes root and
 * snap edits to the selected track, or to all eight while the selection is 0. Each edit runs
 * between one startAction and one endAction, however many tracks it touches. The constructor fills
 * the controls from one track, and later values come in through showScale.
 */
#include "TQPitchScaleComponent.h"

#include "TQManager.h"
#include "TQPalette.h"
#include "TQResources.h"
#include "TQStepNames.h"

TQPitchScaleComponent::TQPitchScaleComponent (TQManager& m) : manager (m)
{
    // Selections 0 and 1 both show the first track. The result is dereferenced at once, so the
    // manager must have its tracks before this component is made.
    auto& shown = *manager.getTrack (juce::jmax (0, (int) manager.getSelectedTrack() - 1));

    scaleButton = std::make_unique<TQTextButton> (TQPalette::transparent);
    scaleButton->setClickingTogglesState (true);
    scaleButton->setToggleState (false, juce::dontSendNotification);
    scaleButton->setButtonText (shown.getDice().getPitchScale().name);
    scaleButton->drawShape = true;
    scaleButton->cornerPercent = 50.0f;
    scaleButton->fillColour = scaleButton->fillOnColour = TQPalette::gradientBottom;
    scaleButton->textColour = scaleButton->textOnColour = TQPalette::text;
    scaleButton->fontPercent = 42.0f;

    auto makeLabel = [] (const char* name, const char* text)
    {
        auto l = std::make_unique<juce::Label> (name, text);
        l->setJustificationType (juce::Justification::centred);
        l->setBorderSize ({});
        l->setColour (juce::Label::textColourId, TQPalette::greyText);
        return l;
    };

    scaleLabel = makeLabel ("ScaleLabel", "SCALE");

    rootCombo = std::make_unique<juce::ComboBox>();
    rootCombo->setLookAndFeel (&comboLook);

    // Item IDs are the root plus 1, because a combo box keeps ID 0 for no selection. Root 9
    // therefore has ID 10.
    for (int i = 0; i < 12; ++i)
        rootCombo->addItem (TQStepNames::noteNames[(size_t) i], i + 1);

    rootCombo->setSelectedId ((int) shown.getDice().getScaleRoot() % 12 + 1, juce::dontSendNotification);
    rootCombo->onChange = [this]
    {
        const auto root = rootCombo->getSelectedId() - 1;

        // With nothing selected the ID is 0 and root becomes -1, which must not reach the cast to
        // an unsigned byte.
        if (! juce::isPositiveAndBelow (root, 12))
            return;

        const auto selected = manager.getSelectedTrack();
        auto& actions = manager.getActionManager();
        actions.startAction();

        for (int i = 0; i < 8; ++i)
            if (selected == 0 || i == selected - 1)
                if (auto& dice = manager.getTrack (i)->getDice(); dice.getScaleRoot() != root)
                    dice.setScaleRoot ((std::uint8_t) root);

        actions.endAction();
    };

    rootLabel = makeLabel ("RootLabel", "ROOT");

    snapButton = std::make_unique<TQTextButton> (TQPalette::transparent);
    snapButton->setButtonText ("SNAP TO SCALE");
    snapButton->fontPercent = 35.0f;
    snapButton->onClick = [this]
    {
        const auto selected = manager.getSelectedTrack();
        auto& actions = manager.getActionManager();
        actions.startAction();

        for (int i = 0; i < 8; ++i)
            if (selected == 0 || i == selected - 1)
                manager.getTrack (i)->fitPitchToScale();

        actions.endAction();
    };

    for (auto* c : { (juce::Component*) scaleButton.get(), (juce::Component*) scaleLabel.get(),
                     (juce::Component*) rootCombo.get(), (juce::Component*) rootLabel.get(),
                     (juce::Component*) snapButton.get() })
        addAndMakeVisible (*c);
}

TQPitchScaleComponent::~TQPitchScaleComponent()
{
    // The combo refers to comboLook without owning it, so the link is cleared before either member
    // is destroyed.
    rootCombo->setLookAndFeel (nullptr);
}

void TQPitchScaleComponent::showScale (const juce::String& name, int root)
{
    scaleButton->setButtonText (name);
    // The root is clamped, so 14 selects 11. Without notification onChange stays quiet, and
    // showing a value does not write it back to the tracks.
    rootCombo->setSelectedId (juce::jlimit (0, 11, root) + 1, juce::dontSendNotification);
}

void TQPitchScaleComponent::paint (juce::Graphics& g)
{
    g.fillAll (TQPalette::textBox);
}

void TQPitchScaleComponent::resized()
{
    const auto W = getWidth(), H = getHeight();
    // Worked through for 1000 by 50: m is 41, v 10, innerW 918, C 205 and half 102. The root label
    // starts at 41 and its list at 143.
    const auto m = (int) ((double) W * 4.11 / 100.0), v = H * 20 / 100;
    const auto innerW = juce::jmax (0, W - 2 * m), innerH = juce::jmax (0, H - 2 * v);
    const auto C = juce::jmin (innerW, (int) ((double) W * 20.55 / 100.0));
    const auto half = juce::jmin (C, C * 50 / 100);

    rootLabel->setBounds (m, v, half, innerH);
    rootCombo->setBounds (m + half, v, C - half, innerH);

    const auto R = innerW - C;
    const auto snapW = juce::jmin (R, (int) ((double) W * 20.55 / 100.0));
    snapButton->setBounds (m + innerW - snapW, v, snapW, innerH);

    // The scale button takes what the fixed parts leave. In the same example middle is 508, the
    // scale label starts at 246 and the button runs from 348 to 754, where the snap button begins.
    const auto middle = R - snapW;
    const auto labelW = juce::jmin (half, middle);
    scaleLabel->setBounds (m + C, v, labelW, innerH);
    scaleButton->setBounds (m + C + labelW, v, middle - labelW, innerH);

    const auto font = TQResources::getWavehausBoldFont ((float) H * 25.0f / 100.0f, 0.0f);
    scaleLabel->setFont (font);
    rootLabel->setFont (font);
}
