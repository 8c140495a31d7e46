/*
 * Shows the name of one track's sample and keeps it current by listening to that sample, while two
 * child arrows step through the sample's folder. The track and sample are looked up once, in the
 * constructor, and held by reference, so both must outlive the button. With showsAll the
 * constructor returns before it makes arrows or registers the listener, and the destructor and
 * resized() test for that same case.
 */
#include "TQSampleButton.h"

#include "TQManager.h"
#include "TQPalette.h"
#include "TQResources.h"

TQSampleButton::TQSampleButton (TQManager& m, std::uint8_t trackIndex, bool flat, bool all)
    : juce::TextButton(),
      manager (m),
      sampleManager (m.getSampleManager()),
      track (*m.getTrack (juce::jlimit (0, 7, (int) trackIndex))),
      sample (track.getSample()),
      flatBackground (flat),
      showsAll (all)
{
    if (showsAll)
    {
        setButtonText ("Selected: ALL");
        return;
    }

    auto makeArrow = [this] (const char* normal, const char* down, std::int16_t direction)
    {
        auto b = std::make_unique<TQDrawableButton> (TQPalette::transparent);
        b->setIcons (normal, down);
        b->imageMarginPercent = 35.0f;
        b->onClick = [this, direction] { stepSample (direction); };
        addAndMakeVisible (*b);
        return b;
    };

    previousButton = makeArrow ("arrowdullleft", "arrowwhiteleft", -1);
    nextButton = makeArrow ("arrowdullright", "arrowwhiteright", 1);

    sample.addListener (this);
    setButtonText (sample.getName());
}

TQSampleButton::~TQSampleButton()
{
    if (! showsAll)
        sample.removeListener (this);

    previousButton.reset();
    nextButton.reset();
}

std::uint8_t TQSampleButton::getTrackIndex() const noexcept
{
    return track.getIndex();
}

// The early return comes before startAction so that startAction and endAction stay paired. The new
// name is not set here: it arrives through fileChanged().
void TQSampleButton::stepSample (std::int16_t direction)
{
    if (! sample.isLoaded())
        return;

    auto& actions = manager.getActionManager();
    actions.startAction();
    sampleManager.stepSampleInFolder (getTrackIndex(), direction);
    actions.endAction();
}

void TQSampleButton::fileChanged (TQSample&)
{
    const auto name = sample.getName();

    if (name != getButtonText())
    {
        setButtonText (name);
        repaint();
    }
}

void TQSampleButton::resized()
{
    if (showsAll || previousButton == nullptr || nextButton == nullptr)
        return;

    const auto W = getWidth(), H = getHeight();
    const auto s = juce::jmin (W, H);
    previousButton->setBounds (0, 0, s, H);
    // The right arrow gets only the width the left one leaves, so they never overlap: W 30 and H
    // 20 give s = 20 and s2 = min (10, 20) = 10.
    const auto s2 = juce::jmax (0, juce::jmin (W - s, H));
    nextButton->setBounds (W - s2, 0, s2, H);
}

void TQSampleButton::paint (juce::Graphics& g)
{
    const auto W = getWidth(), H = getHeight();
    const auto down = isDown();

    g.setColour ((flatBackground || ! down ? TQPalette::textBox : TQPalette::buttonFill));
    g.fillRoundedRectangle (getLocalBounds().toFloat(), cornerPercent * (float) H / 100.0f);

    const auto font = TQResources::getWavehausBoldFont (textHeightPercent * (float) H / 100.0f, 0.1f);
    auto colour = TQPalette::text;

    // The dragging flag is only read in this class; a subclass sets it to keep the caption dimmed
    // during a drag.
    if (down || dragging)
        colour = colour.withAlpha ((juce::uint8) 0x80);

    g.setColour (colour);
    const auto caption = getButtonText();

    if (showsAll || caption.isNotEmpty())
    {
        g.setFont (font);
        // The margin is the height, which is the widest an arrow can be, plus 3 % of the width: W
        // 200 and H 40 give 46 on each side and leave 108 pixels for the caption.
        const auto m = (int) ((float) W * 3.0f / 100.0f + (float) H);
        g.drawFittedText (caption, juce::Rectangle<int> (m, 0, juce::jmax (0, W - 2 * m), H),
                          juce::Justification::centred, 1, 1.0f);
        return;
    }

    g.setFont (TQResources::getWavehausBoldFont ((float) H * 51.0f / 100.0f, 0.1f));
    g.drawFittedText ("+", getLocalBounds(), juce::Justification::centred, 1);
}
