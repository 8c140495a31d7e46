/*
 * Covers its area with two caption-less arrow buttons, one per half, and paints one shared caption
 * behind them. A click on either runs the same edit with a direction, applied to the selected
 * track or to all eight. The transpose flag picks both the caption and the edit: moving the
 * pattern or changing pitches.
 */
#include "TQShiftComponent.h"

#include "TQMidiLearnAction.h"
#include "TQManager.h"
#include "TQPalette.h"
#include "TQResources.h"

TQShiftComponent::TQShiftComponent (TQManager& m) : manager (m)
{
    leftButton = std::make_unique<juce::TextButton>();
    rightButton = std::make_unique<juce::TextButton>();
    leftButton->setLookAndFeel (&leftLook);
    rightButton->setLookAndFeel (&rightLook);
    leftButton->setTooltip ("Shift Left");
    rightButton->setTooltip ("Shift Right");
    leftButton->setComponentID (TQMidiLearn::shiftLeftActionName);     // where the MIDI mapping overlay finds them
    rightButton->setComponentID (TQMidiLearn::shiftRightActionName);
    leftButton->onClick = [this] { shift (true); };
    rightButton->onClick = [this] { shift (false); };
    addAndMakeVisible (*leftButton);
    addAndMakeVisible (*rightButton);
}

TQShiftComponent::~TQShiftComponent()
{
    leftButton->setLookAndFeel (nullptr);
    rightButton->setLookAndFeel (nullptr);
}

void TQShiftComponent::paint (juce::Graphics& g)
{
    const auto h = (float) getHeight();
    g.fillAll (TQPalette::textBox);
    g.setColour (TQPalette::greyText);
    g.setFont (TQResources::getNexaBoldFont (h * 25.0f / 100.0f, 0.1f));
    g.drawFittedText (transposeMode ? "TRANSPOSE" : "SHIFT",
                      juce::Rectangle<float> (0.0f, h * 2.5f / 100.0f, (float) getWidth(), h).toNearestInt(),
                      juce::Justification::centred, 1);
}

void TQShiftComponent::resized()
{
    // The right button takes what the integer division leaves, so no column is uncovered: a width
    // of 101 gives 50 and 51.
    const auto c = juce::jmin (getWidth(), getWidth() * 50 / 100);
    leftButton->setBounds (0, 0, c, getHeight());
    rightButton->setBounds (c, 0, getWidth() - c, getHeight());
}

void TQShiftComponent::shift (bool left)
{
    auto& actions = manager.getActionManager();
    // The edits of all tracks in one click lie between startAction and endAction; leave the loop
    // with continue, not return, so that endAction is still reached.
    actions.startAction();

    const auto selected = manager.getSelectedTrack();

    for (int i = 0; i < 8; ++i)
    {
        // The selection counts from 1 and 0 means all tracks, so a selection of 3 edits only index
        // 2.
        if (selected != 0 && i != selected - 1)
            continue;

        auto* track = manager.getTrack (i);

        if (track == nullptr || track->getSettings().isTrackLocked() || track->getDice().isLaneLocked (TQSequencerMode::steps))
            continue;

        if (! transposeMode)
        {
            track->shiftPattern (left);
            continue;
        }

        for (std::uint8_t s = 0; s < TQTrackBase::numSteps; ++s)
        {
            const int p = (int) track->getStep (s).pitch + (left ? -1 : 1);

            // A step that would leave 0 to 127 keeps its pitch while the others still move:
            // shifting 0 and 5 down gives 0 and 4, which narrows the interval between them.
            if (p >= 0 && p <= 127)
                track->setStepPitch (s, (std::uint8_t) p);
        }
    }

    actions.endAction();
}
