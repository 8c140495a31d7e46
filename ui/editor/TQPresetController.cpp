/*
 * Shows the current preset and turns clicks into steps through the presets and into favourite and
 * smart marks. The preset manager holds the marks; the two toggles only mirror them, and are set
 * without notification so that a refresh never counts as a click. Loading a neighbouring preset is
 * left to the stepPreset callback. The name button listens to the preset manager on its own, apart
 * from the strip around it.
 */
#include "TQPresetController.h"

#include "TQDefaultLAF.h"
#include "TQResources.h"

TQPresetController::PresetButton::PresetButton (TQPresetManager* presets) : presetManager (presets)
{
    setClickingTogglesState (true);
    setPresetName (presetManager->getCurrentPresetKey());
    presetManager->addListener (this);
}

TQPresetController::PresetButton::~PresetButton()
{
    presetManager->removeListener (this);
}

juce::String TQPresetController::PresetButton::shortenedName (const juce::String& displayName)
{
    // A name of 22 characters stays 22 long, as the two dots replace its last two characters.
    return displayName.length() > 21 ? displayName.substring (0, 20) + ".." : displayName;
}

void TQPresetController::PresetButton::setPresetName (const juce::String& key)
{
    // The shortened forms are compared, so two keys that look alike on the button cause no
    // repaint.
    const auto shown = shortenedName (TQPresetManager::getPresetDisplayName (key));

    if (shown != getButtonText())
    {
        setButtonText (shown);
        repaint();
    }
}

void TQPresetController::PresetButton::paintButton (juce::Graphics& g, bool, bool down)
{
    g.setColour (down ? juce::Colour (0xff8381bd) : TQPalette::text);
    g.setFont (TQResources::getWavehausBoldFont ((float) getHeight() * 0.36f, 0.1f));
    g.drawFittedText (getButtonText(), getLocalBounds(), juce::Justification::centred, 1);
}

void TQPresetController::PresetButton::currentPresetChanged (juce::String key)   { setPresetName (key); }
void TQPresetController::PresetButton::pendingPresetChanged (juce::String)       { repaint(); }

//==============================================================================
TQPresetController::TQPresetController (TQManager& m, std::function<void (int)> stepper)
    : manager (m), presetManager (&m.getPresetManager()), stepPreset (std::move (stepper))
{
    nameButton = std::make_unique<PresetButton> (presetManager);
    addAndMakeVisible (*nameButton);

    auto make = [this] (const char* normal, const char* down, const char* on, float margin)
    {
        auto b = std::make_unique<TQDrawableButton> (juce::Colour (0x00000000));
        b->setIcons (normal, down, on);
        b->imageMarginPercent = margin;
        addAndMakeVisible (*b);
        return b;
    };

    previousButton = make ("arrowdullleft", "arrowwhiteleft", {}, 36.0f);
    // MIDI learn looks controls up by component ID, so this text has to stay equal to the name
    // used there.
    previousButton->setComponentID ("Previous Preset");
    previousButton->onClick = [this] { previousClicked(); };

    nextButton = make ("arrowdullright", "arrowwhiteright", {}, 36.0f);
    nextButton->setComponentID ("Next Preset");
    nextButton->onClick = [this] { nextClicked(); };

    loveButton = make ("loveinactive", {}, "loveactive", 33.0f);
    loveButton->setClickingTogglesState (true);
    loveButton->onClick = [this] { loveClicked(); };

    smartButton = make ("smartpresetinactive", {}, "smartpresetactive", 33.0f);
    smartButton->setClickingTogglesState (true);
    smartButton->onClick = [this] { smartClicked(); };

    menuButton = make ("menu_inactive", "menu_active", {}, 33.0f);
    // The menu button keeps no state of its own: it clicks the name button, so both ways in flip
    // the same toggle.
    menuButton->onClick = [this] { nameButton->triggerClick(); };

    saveButton = make ("downloadinactive", "downloadactive", {}, 33.0f);

    // Sets the marks at once, since the listeners registered below report only later changes.
    refreshToggles();
    manager.addListener (this);
    presetManager->addListener (this);
}

TQPresetController::~TQPresetController()
{
    presetManager->removeListener (this);
    manager.removeListener (this);
}

void TQPresetController::step (int delta)
{
    // Calling an empty std::function would throw, so without a callback the arrows do nothing.
    if (stepPreset)
        stepPreset (delta);
}

void TQPresetController::previousClicked()
{
    auto& actions = manager.getActionManager();
    // The pair encloses the whole step, so the changes made by loading the preset fall within one
    // action.
    actions.startAction();
    step (-1);
    actions.endAction();
}

void TQPresetController::nextClicked()
{
    auto& actions = manager.getActionManager();
    actions.startAction();
    step (1);
    actions.endAction();
}

bool TQPresetController::hasCurrentPreset() const
{
    const auto key = presetManager->getCurrentPresetKey();
    // A blank key is rejected before a file is looked up. The file check covers a key whose preset
    // is no longer on disk.
    return key.trim().isNotEmpty() && presetManager->getPresetFile (key).existsAsFile();
}

void TQPresetController::loveClicked()
{
    const auto key = presetManager->getCurrentPresetKey();

    // Without a current preset there is nothing to mark: the toggle goes back.
    if (! hasCurrentPreset())
    {
        refreshToggles();
        return;
    }

    // The click has already flipped the toggle, so its state is the mark the user wants.
    presetManager->setFavorite (key, loveButton->getToggleState());
}

void TQPresetController::smartClicked()
{
    const auto key = presetManager->getCurrentPresetKey();

    // The toggle flipped before this handler ran, so leaving early without a refresh would show a
    // mark that was never stored.
    if (! hasCurrentPreset())
    {
        refreshToggles();
        return;
    }

    presetManager->setSmart (key, smartButton->getToggleState());
}

void TQPresetController::refreshToggles()
{
    const auto key = presetManager->getCurrentPresetKey();
    const auto known = key.isNotEmpty();
    // With a notification, JUCE would run onClick and the handler would store the mark again.
    loveButton->setToggleState (known && presetManager->isFavorite (key), juce::dontSendNotification);
    smartButton->setToggleState (known && presetManager->isSmart (key), juce::dontSendNotification);
}

void TQPresetController::currentPresetChanged (juce::String)
{
    refreshToggles();
    smartButton->repaint();
    loveButton->repaint();
}

void TQPresetController::pendingPresetChanged (juce::String)
{
    repaint();
}

void TQPresetController::presetFavoriteChanged()
{
    // The callback names no preset, so the mark is read again for the current one. An empty key
    // shows as unmarked.
    const auto key = presetManager->getCurrentPresetKey();
    loveButton->setToggleState (key.isNotEmpty() && presetManager->isFavorite (key), juce::dontSendNotification);
    loveButton->repaint();
}

void TQPresetController::smartChanged()
{
    const auto key = presetManager->getCurrentPresetKey();
    smartButton->setToggleState (key.isNotEmpty() && presetManager->isSmart (key), juce::dontSendNotification);
    smartButton->repaint();
}

void TQPresetController::paint (juce::Graphics& g)
{
    g.setColour (TQPalette::buttonFill);
    g.fillRoundedRectangle (getLocalBounds().toFloat(), (float) getHeight() * 0.16f);
}

void TQPresetController::resized()
{
    juce::FlexBox box;
    box.flexDirection = juce::FlexBox::Direction::row;
    box.flexWrap = juce::FlexBox::Wrap::noWrap;
    box.alignItems = juce::FlexBox::AlignItems::stretch;
    box.justifyContent = juce::FlexBox::JustifyContent::flexStart;

    const std::pair<juce::Component*, float> items[] = {
        { previousButton.get(), 12.0f }, { nameButton.get(), 50.0f }, { nextButton.get(), 12.0f },
        { loveButton.get(), 10.0f }, { smartButton.get(), 10.0f }, { menuButton.get(), 10.0f }, { saveButton.get(), 10.0f } };

    // With a basis of 0 the widths follow the grow values alone, which are shares of their sum,
    // 114, and not percentages. At a width of 1140 the arrows get 120 each, the name 500 and the
    // other four buttons 100 each. The array order is the order from left to right.
    for (auto& [c, grow] : items)
        box.items.add (juce::FlexItem (*c).withFlex (grow, 1.0f, 0.0f));

    box.performLayout (getLocalBounds());
}
