/*
 * Shows three radio buttons for the extra font size, which is kept in the shared settings. The
 * constructor marks the stored choice without a click. A click goes to choose(), which stores,
 * saves and then lays out everything below the top-level component again.
 */
#include "TQFontSizeSelector.h"

#include "TQPalette.h"
#include "TQSettings.h"

#include <functional>

TQFontSizeSelector::TQFontSizeSelector()
{
    const char* captions[] = { "DEFAULT", "+10%", "+20%" };

    for (int i = 0; i < 3; ++i)
    {
        auto b = std::make_unique<TQTextButton> (TQPalette::transparent);
        b->setButtonText (captions[i]);
        b->drawShape = true;
        b->insetXPercent = b->insetYPercent = 10.0f;
        b->fillColour = TQPalette::listBackground;
        b->fillOnColour = TQPalette::gradientTop;
        b->fontPercent = 34.0f;
        b->textColour = TQPalette::greyText;
        b->textOnColour = TQPalette::text;
        b->textOverColour = TQPalette::text;
        b->setRadioGroupId (276);
        b->setClickingTogglesState (true);
        b->setTriggeredOnMouseDown (true);
        b->onClick = [this, i] { choose (i); };
        addAndMakeVisible (*b);
        buttons[(size_t) i] = std::move (b);
    }

    // Whole-number division: 10 gives button 1, 15 also gives 1, and the limit brings 40 down to
    // button 2.
    const auto index = juce::jlimit (0, 2, TQSettings::instance().extraFontHeight.load() / 10);
    buttons[(size_t) index]->setToggleState (true, juce::dontSendNotification);
}

TQFontSizeSelector::~TQFontSizeSelector() = default;

void TQFontSizeSelector::choose (int index)
{
    auto& settings = TQSettings::instance();
    settings.extraFontHeight = index * 10;
    settings.save();

    auto* top = getTopLevelComponent();
    juce::Component::SafePointer<juce::Component> safeTop (top);

    std::function<void (juce::Component&)> walk = [&walk] (juce::Component& c)
    {
        for (int i = 0; i < c.getNumChildComponents(); ++i)
        {
            // resized() is called directly because no bounds have changed. It may rebuild or
            // delete components, so the child is held by a pointer that turns null when that
            // happens.
            juce::Component::SafePointer<juce::Component> child (c.getChildComponent (i));
            child->resized();

            if (child != nullptr)
            {
                child->repaint();
                walk (*child);
            }
        }
    };

    walk (*top);

    if (safeTop != nullptr)
        safeTop->repaint();
}

void TQFontSizeSelector::paint (juce::Graphics& g)
{
    g.setColour (TQPalette::listBackground);
    g.fillRoundedRectangle (getLocalBounds().toFloat(), (float) getHeight() * 0.2f);
}

void TQFontSizeSelector::resized()
{
    const auto w = (float) getWidth() / 3.0f;

    for (int i = 0; i < 3; ++i)
    {
        // Each start is rounded from its exact place, so errors do not add up: 100 pixels give 0,
        // 33 and 67.
        const auto x = juce::roundToInt ((float) i * w);
        buttons[(size_t) i]->setBounds (x, 0, juce::roundToInt (w), getHeight());
    }
}
