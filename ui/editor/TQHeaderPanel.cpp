/*
 * Builds and lays out the header bar and connects its buttons to the manager. Clicks on the A.I.
 * toggle go to the manager through GenreComponent, and the manager's callbacks write the resulting
 * state back with notifications off, so a change does not return as a new click. Undo and redo
 * reach one handler from both mouse and keyboard. The hint works as a chain: a new learn state
 * picks a text, and a changed text starts a fade.
 */
#include "TQHeaderPanel.h"

#include "TQDefaultLAF.h"
#include "TQPalette.h"
#include "TQResources.h"

GenreMenuButton::GenreMenuButton()
{
    setClickingTogglesState (true);
    setTooltip ("Show genre panel");
    // Ten steps per flip: from 1 to -1 each step changes the scale by 0.2. A toggle in mid-flip
    // starts from the current scale and takes ten steps again.
    arrow.reset (10);
    arrow.setCurrentAndTargetValue (1.0f);
}

GenreMenuButton::~GenreMenuButton()
{
    stopTimer();
}

// JUCE calls this for hover and press changes too, so lastToggle filters out calls in which the
// toggle state stayed the same.
void GenreMenuButton::buttonStateChanged()
{
    juce::TextButton::buttonStateChanged();

    if (getToggleState() == lastToggle)
        return;

    lastToggle = getToggleState();
    arrow.setTargetValue (lastToggle ? -1.0f : 1.0f);

    if (arrow.isSmoothing())
        startTimer (10);
}

// Only asks for repaints; paintButton moves the arrow on by one step. The paint that takes the
// last step also draws the final scale, so the timer can stop without another repaint.
void GenreMenuButton::timerCallback()
{
    if (arrow.isSmoothing())
        repaint();
    else
        stopTimer();
}

void GenreMenuButton::paintButton (juce::Graphics& g, bool, bool)
{
    if (arrow.isSmoothing())
        arrow.getNextValue();

    const auto W = (float) getWidth(), H = (float) getHeight();
    // Leaves the icon a band of 18 percent of the height: a 50-pixel button gets margins of 20.5
    // and a band of 9.
    const auto margin = H * 0.41f;
    const juce::Rectangle<float> area (0.0f, margin, W, juce::jmax (0.0f, H - 2.0f * margin));

    juce::Graphics::ScopedSaveState save (g);
    // Scaling about the button's centre lets -1 turn the arrow upside down without moving it.
    g.addTransform (juce::AffineTransform::scale (1.0f, arrow.getCurrentValue(), W * 0.5f, H * 0.5f));
    TQResources::getIcon ("arrowdulldown")->drawWithin (g, area, juce::RectanglePlacement::centred, 1.0f);
}

//==============================================================================
GenreComponent::GenreComponent (TQManager* m) : manager (m)
{
    styleMenuButton = std::make_unique<GenreMenuButton>();
    addAndMakeVisible (*styleMenuButton);

    aiToggle = std::make_unique<TQDrawableButton> (TQPalette::transparent);
    aiToggle->setIcons ("generationModeAIInactive", {}, "generationModeAIActive", "generationModeAIInactive");
    aiToggle->setClickingTogglesState (true);
    aiToggle->imageMarginPercent = 26.0f;
    aiToggle->setTooltip ("Enable or Disable the A.I.Randomization.While disabled Tactera will generate patterns randomly "
                          "and when enabled Tactera will generate Patterns based on your selected genres(up to 3)");
    aiToggle->setToggleState (manager->isAiActive(), juce::dontSendNotification);
    aiToggle->onClick = [this] { aiToggleClicked(); };
    addAndMakeVisible (*aiToggle);
}

GenreComponent::~GenreComponent() = default;

// JUCE has already flipped the toggle by now, so getToggleState gives the state the user asked
// for. Asking for on without a genre puts the toggle back and clicks the style-menu button
// instead, leaving the manager unchanged.
void GenreComponent::aiToggleClicked()
{
    const auto on = aiToggle->getToggleState();

    // Only switching on needs a chosen genre; switching off always switches off.
    if (on && ! manager->isAnyGenreSelectedForAi())
    {
        aiToggle->setToggleState (false, juce::dontSendNotification);
        styleMenuButton->triggerClick();
        return;
    }

    if (on != manager->isAiActive())
        manager->setAiActive (on);   // switching on also sets RANDOM
}

void GenreComponent::paint (juce::Graphics& g)
{
    g.setColour (TQPalette::buttonFill);
    g.fillRoundedRectangle (getLocalBounds().toFloat(), (float) getHeight() * 0.15f);
}

void GenreComponent::resized()
{
    const auto W = getWidth(), H = getHeight();
    // The buttons share what lies between a left inset of 10 percent and a right one of 7. A width
    // of 200 gives L = 20, R = 14, A = 166 and E = 83: the toggle covers 20 to 103, the menu
    // button 103 to 186. Using A - E for the second width leaves no rounding gap.
    const auto L = juce::jmin (W, (int) ((float) W * 0.10f));
    const auto R = juce::jmin (W - L, (int) ((float) W * 0.07f));
    const auto A = W - L - R;
    const auto E = juce::jmin (A, (int) ((float) A * 0.5f));
    aiToggle->setBounds (L, 0, E, H);
    styleMenuButton->setBounds (L + E, 0, A - E, H);
}

//==============================================================================
void TQHeaderPanel::InfoLabelLAF::drawLabel (juce::Graphics& g, juce::Label& label)
{
    const auto r = label.getLocalBounds().toFloat();
    g.setColour (TQPalette::glowRed);
    g.fillRoundedRectangle (r, r.getHeight() * 0.1f);
    g.setColour (TQPalette::text);
    g.setFont (TQResources::getNexaBoldFont (r.getHeight() * 0.35f, 0.1f));
    g.drawText (label.getText(), label.getLocalBounds(), juce::Justification::centred, true);
}

TQHeaderPanel::TQHeaderPanel (TQManager& m, std::function<void (int)> stepPreset, tqk::Animator& a,
                              juce::ColourGradient& gr, bool inPlugin)
    : manager (m), animator (a), gradient (gr)
{
    // An opaque component must cover its whole area itself; the fillAll in paint does so,
    // including the corners outside the rounded shape.
    setOpaque (true);

    transport = std::make_unique<TQTransportComponent> (manager, inPlugin);
    addAndMakeVisible (*transport);

    auto make = [this] (const char* normal, const char* down, const char* on)
    {
        auto b = std::make_unique<TQDrawableButton> (TQPalette::transparent);
        b->setIcons (normal, down, on);
        b->imageMarginPercent = 10.0f;
        b->setColour (juce::DrawableButton::backgroundOnColourId, TQPalette::transparent);
        addAndMakeVisible (*b);
        return b;
    };

    undoButton = make ("undoOff", "undoOn", {});
    undoButton->setTooltip ("Undo");
    undoButton->addListener (this);
    // A text character of 0 makes JUCE compare only key and modifiers, whatever character the
    // event carries.
    undoButton->addShortcut (juce::KeyPress ('z', juce::ModifierKeys::commandModifier, 0));

    redoButton = make ("redoOff", "redoOn", {});
    redoButton->addListener (this);
    redoButton->addShortcut (juce::KeyPress ('z', juce::ModifierKeys::commandModifier | juce::ModifierKeys::shiftModifier, 0));

    settingsButton = make ("settings", {}, "settingsdown");
    settingsButton->setComponentID ("Settings");
    midiLearnButton = make ("midilearn", {}, "midilearnclicked");
    midiLearnButton->setComponentID ("Midi Learn");
    infoButton = make ("info", {}, "infoactive");
    infoButton->setComponentID ("Info");

    presetController = std::make_unique<TQPresetController> (manager, std::move (stepPreset));
    addAndMakeVisible (*presetController);

    hintLabel = std::make_unique<juce::Label>();
    hintLabel->setAlwaysOnTop (true);
    hintLabel->setLookAndFeel (&infoLabelLook);
    // The hint lies over the middle controls, so mouse clicks must pass through to them.
    hintLabel->setInterceptsMouseClicks (false, false);
    hintLabel->onTextChange = [this] { fadeHintLabel(); };
    // Added hidden; fadeIn makes it visible once a hint text arrives.
    addChildComponent (*hintLabel);

    logo = std::make_unique<juce::DrawableButton> ("logo", juce::DrawableButton::ImageFitted);
    logo->setImages (TQResources::getIcon ("TacteraLogo3Ok"), nullptr, nullptr, nullptr, TQResources::getIcon ("TacteraLogo3Ok"));
    logo->setColour (juce::DrawableButton::backgroundOnColourId, TQPalette::transparent);
    logo->onClick = [this] { infoButton->triggerClick(); };
    addAndMakeVisible (*logo);

    assignStateChanged (false, 0);

    genre = std::make_unique<GenreComponent> (&manager);
    addAndMakeVisible (*genre);

    // Registered last, because the manager's callbacks use genre, which must exist by then.
    manager.getPresetManager().addListener (this);
    manager.addListener (this);
}

TQHeaderPanel::~TQHeaderPanel()
{
    manager.removeListener (this);
    manager.getPresetManager().removeListener (this);
    // The fade runs on the desktop's shared animator, not one owned by this panel. False cancels
    // it without jumping to the final position.
    juce::Desktop::getInstance().getAnimator().cancelAnimation (hintLabel.get(), false);
    hintLabel->setLookAndFeel (nullptr);
}

void TQHeaderPanel::buttonClicked (juce::Button* button)
{
    // The action manager takes the callback lock itself while it writes the state back.
    auto& actions = manager.getActionManager();

    if (button == undoButton.get())
        actions.undo();
    else if (button == redoButton.get())
        actions.redo();
}

// Sends shortcuts through buttonClicked, so key and mouse take the same path. Undo and redo differ
// only by shift, and undo is tested first, so it refuses shift explicitly. Returning false lets
// other keys travel on.
bool TQHeaderPanel::keyPressed (const juce::KeyPress& key)
{
    if (undoButton->isRegisteredForShortcut (key) && ! key.getModifiers().isShiftDown())
    {
        buttonClicked (undoButton.get());
        return true;
    }

    if (redoButton->isRegisteredForShortcut (key))
    {
        buttonClicked (redoButton.get());
        return true;
    }

    return false;
}

juce::String TQHeaderPanel::hintText (bool learnActive, int state, const juce::String& current)
{
    if (! learnActive)
        return {};

    switch (state)
    {
        case 0:  return "Click a control to activate it for midi learn mode.";
        case 1:  return "Move a slider/knob on your midi controller to associate it.";
        case 2:  return "Press a key on your midi controller to associate it.";
        default: return current;
    }
}

// A label reports only a real change of text, so a state that keeps the current hint starts no new
// fade. Switching learn mode off gives an empty text, which fades the label out.
void TQHeaderPanel::assignStateChanged (bool learnActive, int state)
{
    hintLabel->setText (hintText (learnActive, state, hintLabel->getText()), juce::sendNotificationSync);
}

void TQHeaderPanel::fadeHintLabel()
{
    auto& desktopAnimator = juce::Desktop::getInstance().getAnimator();

    if (hintLabel->getText().isNotEmpty())
        desktopAnimator.fadeIn (hintLabel.get(), 300);
    else
        desktopAnimator.fadeOut (hintLabel.get(), 300);
}

// With a notification JUCE would send a click, and aiToggleClicked would answer the manager's own
// change.
void TQHeaderPanel::aiActiveChanged (bool on)
{
    genre->aiToggle->setToggleState (on, juce::dontSendNotification);
}

void TQHeaderPanel::genresChanged()
{
    genre->aiToggle->setToggleState (manager.isAiActive(), juce::dontSendNotification);
}

void TQHeaderPanel::genreRandomTagToggled (std::uint8_t, bool)
{
    genresChanged();
}

void TQHeaderPanel::paint (juce::Graphics& g)
{
    const auto W = (float) getWidth(), H = (float) getHeight();
    g.fillAll (TQPalette::background);

    // Works on a copy, because the gradient is held by reference and its points are in the
    // parent's coordinates. Converting them makes the bar show its own slice of the parent's
    // gradient.
    auto local = gradient;
    local.point1 = getLocalPoint (getParentComponent(), gradient.point1);
    local.point2 = getLocalPoint (getParentComponent(), gradient.point2);

    if (getParentComponent() == nullptr)
    {
        local.point1 = { 0.0f, 0.0f };
        local.point2 = { 0.0f, H * 6.0f };
    }

    // The radius is 4 for a height of 100, capped at half of each side for tiny panels. The extra
    // pixel of height pushes the square bottom edge past the panel.
    const auto rx = juce::jmin (H * 0.04f, W * 0.5f), ry = juce::jmin (H * 0.04f, (H + 1.0f) * 0.5f);
    juce::Path p;
    p.addRoundedRectangle (0.0f, 0.0f, W, H + 1.0f, rx, ry, true, true, false, false);
    g.setGradientFill (local);
    g.fillPath (p);
}

void TQHeaderPanel::resized()
{
    const auto W = getWidth(), H = getHeight();
    auto pc = [] (int v, float percent) { return (int) ((float) v * percent / 100.0f); };

    // Fractions are cut to whole pixels: 1280 by 100 gives T = 28, bottom = 5, R = 67 and G = 12.
    const auto T = juce::jmin (H, pc (H, 28.57f));
    const auto bottom = juce::jmin (H - T, pc (H, 5.0f));
    const auto R = H - T - bottom;
    const auto G = pc (W, 0.9375f);

    auto x = juce::jmin (W, pc (W, 20.859f));
    // Places a control at x and moves x past it, capping the width at the space that remains. For
    // a width of 1280, x starts at 266: transport ends at 406, genre covers 418 to 492, presets
    // 504 to 920, undo 932 to 962 and redo 974 to 1004.
    auto place = [&] (juce::Component& c, int width, int y, int h)
    {
        const auto w = juce::jlimit (0, juce::jmax (0, W - x), width);
        c.setBounds (x, y, w, h);
        x += w;
    };
    auto gap = [&] { x += juce::jmin (juce::jmax (0, W - x), G); };

    place (*transport, pc (W, 11.015f), T, R);
    gap();
    place (*genre, pc (W, 5.8f), T, R);
    gap();
    place (*presetController, pc (W, 32.5f), T, R);
    gap();

    const auto sy = T + pc (R, 20.0f);
    const auto sh = juce::jmax (0, R - 2 * pc (R, 20.0f));
    const auto sw = pc (W, 2.4f);
    place (*undoButton, sw, sy, sh);
    gap();
    place (*redoButton, sw, sy, sh);

    // Works inward from the right edge, so the first button listed is the outermost. At 1280 wide
    // each step takes 42 pixels, giving left edges of 1238, 1196 and 1154.
    auto rx = W;
    for (auto* b : { infoButton.get(), settingsButton.get(), midiLearnButton.get() })
    {
        rx -= G + sw;
        b->setBounds (rx, sy, sw, sh);
    }

    const auto lh = pc (H, 90.0f);
    logo->setBounds (pc (W, 0.9f), (H - lh) / 2 + pc (H, 12.0f), pc (W, 15.5f), lh);
    logo->setEdgeIndent (pc (H, 6.0f));

    const auto lx = pc (W, 22.0f), ly = pc (H, 19.0f);
    hintLabel->setBounds (lx, ly, juce::jmax (0, W - 2 * lx), juce::jmax (0, H - 2 * ly));
}
