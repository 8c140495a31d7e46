/*
 * Builds, lays out and paints the strip of controls around the main dice and keeps its buttons in
 * step with the model. Clicks go to the manager, the playhead, the tracks or the editor state;
 * listener callbacks then set the buttons without notifications, so a change does not run in a
 * circle. The constructor copies the model into the buttons before it registers as a listener, and
 * the destructor takes the registrations back. resized works out the areas that paint fills. The
 * track selected when INSTANT is pressed is kept until its release.
 */
#include "TQControlPanel.h"

#include "TQPalette.h"
#include "TQResources.h"

namespace
{
// The cast drops the fraction, so sizes round down: pct (200, 58.6) is 117, not 117.2. What is
// lost this way stays as spare pixels, which is why resized derives some sizes by subtraction.
int pct (int value, double percent) noexcept   { return (int) ((double) value * percent / 100.0); }

const char* const generationTip = "With these controls you can choose what Tactera will generate for you next . A new pattern, a new set of sounds, or a pattern + sounds.This can be combined with our A.I.mode.";

// Sets up a button of either kind and hands it back to its owner. A null icon name becomes an
// empty one; an inset of 0 keeps the button's own margin, and a null tip or id leaves that
// property unset.
template <typename Button>
std::unique_ptr<Button> makeButton (std::unique_ptr<Button> b, const char* normal, const char* down, const char* on,
                                    float inset, const char* tip, const char* id)
{
    b->setIcons (normal, down != nullptr ? down : "", on != nullptr ? on : "");

    if (inset > 0.0f)
        b->imageMarginPercent = inset;

    if (tip != nullptr)
        b->setTooltip (tip);

    if (id != nullptr)
        b->setComponentID (id);

    return b;
}
} // namespace

TQControlPanel::TQControlPanel (TQManager& m, TQEditorState& s, tqk::Animator& a, juce::ColourGradient& g)
    : manager (m), editorState (s), controlsManager (m.getControlsManager()), animator (a), gradient (g)
{
    // An opaque component has to cover all of its area, which paint does by filling it with the
    // dark colour first.
    setOpaque (true);
    const juce::Colour clear (TQPalette::transparent);

    // The shadow is added before the dice so that it lies behind it.
    mainDiceShadow = std::make_unique<TQShadow> (clear);
    addAndMakeVisible (*mainDiceShadow);

    mainDice = std::make_unique<TQDrawableButton> (clear);
    mainDice->setLookAndFeel (&diceLook);
    mainDice->setTooltip ("Randomize all steps");
    mainDice->setComponentID ("Global Dice");
    mainDice->addListener (this);
    addAndMakeVisible (*mainDice);

    auto panelButton = [] (bool background) { return std::make_unique<TQControlPanelButton> (background); };

    remixButton = makeButton (panelButton (true), "remixinactive", nullptr, "remixactive", 27.0f,
                              "Remix mode. This will create a new variation of the currently loaded pattern each time you click on the main randomization button",
                              "Dice Remix Mode");
    remixButton->setCaption ("REMIX");
    randomButton = makeButton (panelButton (true), "dicebright", nullptr, "dicered", 30.0f,
                               "Full Random mode. This will generate a completely new pattern each time you click on the main randomization button",
                               "Dice Random Mode");
    randomButton->setCaption ("RANDOM");
    smartButton = makeButton (panelButton (true), "smartbuttoninactive", nullptr, "smartbuttonactive", 24.0f,
                              "SMART mode. This will create a new pattern based on your other presets that you have marked as SMART each time you click on the main randomization button",
                              nullptr);
    smartButton->setCaption ("SMART");

    for (auto* b : { remixButton.get(), randomButton.get(), smartButton.get() })
    {
        // Within a radio group, turning one button on turns its siblings off, and a click on the
        // lit one leaves it lit. Groups 18, 20 and 21 must stay distinct, as all these buttons
        // share one parent.
        b->setClickingTogglesState (true);
        b->setRadioGroupId (18);
    }

    remixButton->onClick = [this] { remixClicked(); };
    randomButton->onClick = [this] { randomClicked(); };
    smartButton->onClick = [this] { smartClicked(); };

    instantButton = makeButton (panelButton (true), "momentary_off", "momentary_on", nullptr, 25.0f,
                                "This will create a new pattern for as long as the button is pressed, then return to the previous state.This can be combined with the Full Random mode or the Remix mode.",
                                "Temporarily Random");
    instantButton->setCaption ("INSTANT");
    instantButton->setTriggeredOnMouseDown (true);
    instantButton->addListener (this);
    // A click alone cannot tell how long the button is held. Listening to its mouse events gives
    // the panel both the press and the release, which reach mouseDown and mouseUp.
    instantButton->addMouseListener (this, false);

    resetDice = makeButton (std::make_unique<TQDrawableButton> (clear), "resetdice", "resetdicedown", nullptr, 33.0f,
                            "This resets to default all setting for all tabs.", "Reset All");
    resetDice->addListener (this);

    patternButton = makeButton (panelButton (true), "patternoff", nullptr, "patternon", 0.0f, generationTip, nullptr);
    patternButton->setCaption ("PATTERN");
    soundsButton = makeButton (panelButton (true), "soundsoff", nullptr, "soundson", 0.0f, generationTip, nullptr);
    soundsButton->setCaption ("SOUNDS");
    allButton = makeButton (panelButton (true), "alloff", nullptr, "allon", 0.0f, generationTip, nullptr);
    allButton->setCaption ("ALL");

    for (auto* b : { patternButton.get(), soundsButton.get(), allButton.get() })
    {
        b->setClickingTogglesState (true);
        b->setRadioGroupId (20);
    }

    allButton->onClick = [this] { allClicked(); };
    patternButton->onClick = [this] { patternClicked(); };
    soundsButton->onClick = [this] { soundsClicked(); };

    lockToggle = makeButton (std::make_unique<TQDrawableButton> (clear), "lockinactive", nullptr, "lockactive", 0.0f,
                             "Engaging the lock icon will allow you to select the steps that will be locked when a new pattern is generated.Reset will clear all locked steps.",
                             "Lock");
    lockToggle->setClickingTogglesState (true);
    lockToggle->onClick = [this] { lockClicked(); };

    resetLocksButton = std::make_unique<TQTextButton> (clear);
    resetLocksButton->setButtonText ("RST.");
    resetLocksButton->setComponentID ("Reset Lock");
    resetLocksButton->textColour = TQPalette::brightText;
    resetLocksButton->textOnColour = TQPalette::accentRed;
    resetLocksButton->fontPercent = 35.0f;
    resetLocksButton->onClick = [this] { resetLocksClicked(); };

    infinity = std::make_unique<TQInfinityComponent> (manager);

    modeSwitch = std::make_unique<TQModeSwitch> (manager, animator);
    modeSwitch->onMouseDown = [this] { modeSwitchUsed(); };

    mixerButton = makeButton (panelButton (false), "mixInactive", nullptr, "mixActive", 30.0f, nullptr, "Mixer");
    mixerButton->setCaption ("MIXER");
    mixerButton->setTriggeredOnMouseDown (true);
    mixerButton->addListener (this);

    exportButton = makeButton (panelButton (true), "export_diag_inactive", nullptr, "export_diag_active", 0.0f, nullptr, nullptr);
    exportButton->drawShape = false;
    exportButton->setCaption ("EXPORT");

    complexitySlider = std::make_unique<TQComplexitySlider> (manager);

    performanceButton = makeButton (std::make_unique<TQDrawableButton> (clear), "mode_performance_off", nullptr, "mode_performance_on", 0.0f,
                                    "These controls let you choose whether Tactera will start and stop automatically along with your DAW or triggered manually from MIDI or your MIDI keyboard(Sequencers section on the bottom keyboard). You can trigger the whole engine or each sequencer individually.",
                                    "Change performance mode");
    playbackButton = makeButton (std::make_unique<TQDrawableButton> (clear), "mode_playback_off", nullptr, "mode_playback_on", 0.0f,
                                 nullptr, "Change performance mode");

    for (auto* b : { performanceButton.get(), playbackButton.get() })
    {
        b->setClickingTogglesState (true);
        b->setRadioGroupId (21);
    }

    performanceButton->onClick = [this] { performanceModeClicked(); };
    playbackButton->onClick = [this] { playbackModeClicked(); };

    // The casts give the list one element type, as the controls are of different classes.
    for (juce::Component* c : { (juce::Component*) remixButton.get(), (juce::Component*) randomButton.get(),
                                (juce::Component*) smartButton.get(), (juce::Component*) instantButton.get(),
                                (juce::Component*) resetDice.get(), (juce::Component*) patternButton.get(),
                                (juce::Component*) soundsButton.get(), (juce::Component*) allButton.get(),
                                (juce::Component*) lockToggle.get(), (juce::Component*) resetLocksButton.get(),
                                (juce::Component*) infinity.get(), (juce::Component*) modeSwitch.get(),
                                (juce::Component*) mixerButton.get(), (juce::Component*) exportButton.get(),
                                (juce::Component*) complexitySlider.get(), (juce::Component*) performanceButton.get(),
                                (juce::Component*) playbackButton.get() })
        addAndMakeVisible (c);

    // The buttons start as copies of the model.
    diceModeChanged (manager.getDiceMode());
    // The listener callbacks are called by hand here, so the start state and later changes take
    // the same path.
    generationSelectionChanged (manager.getGenerationSelection());
    performanceModeChanged (manager.getPlayhead().isInPerformanceMode());

    // One toggle stands for all tracks, and the first track supplies its start state.
    if (auto* first = manager.getTrack (0))
        lockToggle->setToggleState (first->getSettings().isLockStepsModeActive(), juce::dontSendNotification);

    // The notification makes the slider refresh its label; the manager already holds the value, so
    // nothing is written back. At 0 the slider does not move and sends nothing, but its label
    // already reads 0%.
    complexitySlider->slider.setValue (manager.getGlobalComplexityPercentage(), juce::sendNotificationAsync);

    for (int i = 0; i < TQSession::numTracks; ++i)
        if (auto* track = manager.getTrack (i))
            track->addListener (this);

    // Registered last, when every control that the callbacks touch exists.
    manager.addListener (this);
    manager.getPlayhead().addListener (this);
}

TQControlPanel::~TQControlPanel()
{
    // A pattern that INSTANT still plays goes back before the panel does.
    releaseInstant();

    // Mirrors the constructor. A registration left behind would have the model call a panel that
    // no longer exists.
    for (int i = 0; i < TQSession::numTracks; ++i)
        if (auto* track = manager.getTrack (i))
            track->removeListener (this);

    manager.removeListener (this);
    manager.getPlayhead().removeListener (this);

    instantButton->removeMouseListener (this);
    // The dice must let go of diceLook before either of them is destroyed.
    mainDice->setLookAndFeel (nullptr);
}

//==============================================================================
void TQControlPanel::buttonClicked (juce::Button* button)
{
    // Handles the buttons that were given the panel as listener; the others use their onClick
    // functions.
    if (button == mainDice.get())
    {
        controlsManager.randomize (manager.getSelectedTrack(), manager.isAiActive());
    }
    else if (button == resetDice.get())
    {
        auto& actions = manager.getActionManager();
        const auto selected = manager.getSelectedTrack();
        // The loop has no early exit, so endAction follows each startAction, however many tracks
        // are reset between them.
        actions.startAction();

        // The selected track counts from 1, and 0 stands for all. With 3 selected only index 2 is
        // reset; with 0 every existing track is.
        for (int i = 0; i < TQSession::numTracks; ++i)
            if (selected == 0 || selected == i + 1)
                if (auto* track = manager.getTrack (i))
                {
                    track->getDice().reset();
                    track->reset();
                }

        actions.endAction();
    }
    else if (button == mixerButton.get())
    {
        // A lit button asks for no panel and an unlit one for the mixer. The panel is set only
        // when that differs from the current one.
        const auto wanted = mixerButton->getToggleState() ? TQEditorPanel::none : TQEditorPanel::volumeMixer;

        if (wanted != editorState.getCurrentEditorPanel())
            editorState.setCurrentEditorPanel (wanted);
    }
    // INSTANT works through its mouse callbacks.
}

void TQControlPanel::remixClicked()     { manager.setDiceMode (TQDiceMode::remix); }
void TQControlPanel::randomClicked()    { manager.setDiceMode (TQDiceMode::random); }
void TQControlPanel::smartClicked()     { manager.setDiceMode (TQDiceMode::smart); }
void TQControlPanel::allClicked()       { manager.setGenerationSelection (TQGenerationSelection::all); }
void TQControlPanel::patternClicked()   { manager.setGenerationSelection (TQGenerationSelection::pattern); }
void TQControlPanel::soundsClicked()    { manager.setGenerationSelection (TQGenerationSelection::sounds); }

void TQControlPanel::lockClicked()
{
    // The toggle has already flipped when onClick runs, so its state is the one wanted. Tracks
    // that already have it are left alone.
    const auto on = lockToggle->getToggleState();
    manager.setLockMode (on);

    for (int i = 0; i < TQSession::numTracks; ++i)
        if (auto* track = manager.getTrack (i); track != nullptr && track->getSettings().isLockStepsModeActive() != on)
            track->setLockStepsModeActive (on);
}

void TQControlPanel::resetLocksClicked()
{
    auto& actions = manager.getActionManager();
    actions.startAction();

    // Clears the locks of every existing track, whichever is selected, unlike the reset dice.
    for (int i = 0; i < TQSession::numTracks; ++i)
        if (auto* track = manager.getTrack (i))
            track->resetLockSteps();

    actions.endAction();
}

// Both mode buttons end here. The keys are released before the playhead is switched, and also when
// the mode asked for is already on.
void TQControlPanel::setPerformanceMode (bool on)
{
    manager.getPerformanceManager().releaseAllKeys();
    manager.getPlayhead().setPerformanceMode (on);
}

// Each function reads its own button, with the second one negated, so the two agree: performance
// on and playback off both ask for performance mode.
void TQControlPanel::performanceModeClicked()   { setPerformanceMode (performanceButton->getToggleState()); }
void TQControlPanel::playbackModeClicked()      { setPerformanceMode (! playbackButton->getToggleState()); }

// A press on the mode switch also leaves export: a lit export button is clicked, so that its own
// click handling runs. An unlit one is left alone, since a click could turn it on.
void TQControlPanel::modeSwitchUsed()
{
    if (exportButton->getToggleState())
        exportButton->triggerClick();
}

//==============================================================================
void TQControlPanel::mouseDown (const juce::MouseEvent& e)
{
    // The panel's own presses arrive here as well, hence the test of the component. A value of 0
    // or more means that a press is still held; a second one must not replace the stored track.
    if (e.eventComponent != instantButton.get() || heldInstantTrack >= 0)
        return;

    // The release ends the temporary patterns of the track that was selected at the press.
    heldInstantTrack = manager.getSelectedTrack();
    controlsManager.setTemporarilyRandomForTrack (true, -1, false, false);
}

void TQControlPanel::mouseUp (const juce::MouseEvent& e)
{
    if (e.eventComponent == instantButton.get())
        releaseInstant();
}

// Called from mouseUp and from the destructor. Without a held press it does nothing, so a second
// call has no effect.
void TQControlPanel::releaseInstant()
{
    if (heldInstantTrack < 0)
        return;

    const auto track = heldInstantTrack;
    // Cleared before the call below, so that a callback which leads back here finds nothing held.
    heldInstantTrack = -1;
    controlsManager.setTemporarilyRandomForTrack (false, track, false, false);
}

//==============================================================================
void TQControlPanel::diceModeChanged (TQDiceMode mode)
{
    // No notification is sent, as onClick would otherwise set the same mode on the manager again.
    randomButton->setToggleState (mode == TQDiceMode::random, juce::dontSendNotification);
    smartButton->setToggleState (mode == TQDiceMode::smart, juce::dontSendNotification);
    remixButton->setToggleState (mode == TQDiceMode::remix, juce::dontSendNotification);
}

void TQControlPanel::generationSelectionChanged (TQGenerationSelection selection)
{
    allButton->setToggleState (selection == TQGenerationSelection::all, juce::dontSendNotification);
    patternButton->setToggleState (selection == TQGenerationSelection::pattern, juce::dontSendNotification);
    soundsButton->setToggleState (selection == TQGenerationSelection::sounds, juce::dontSendNotification);
}

void TQControlPanel::performanceModeChanged (bool on)
{
    performanceButton->setToggleState (on, juce::dontSendNotification);
    playbackButton->setToggleState (! on, juce::dontSendNotification);
}

// The track number is ignored: the toggle shows the state reported last. lockClicked brings all
// tracks to one value, so its reports agree.
void TQControlPanel::lockStepsChanged (std::uint8_t, bool active)
{
    lockToggle->setToggleState (active, juce::dontSendNotification);
}

// Takes the look of INSTANT from the model. With 0 selected the first track stands for all; with 3
// it is index 2. A missing track shows the button as released.
void TQControlPanel::showInstantState()
{
    const auto selected = manager.getSelectedTrack();
    auto* track = manager.getTrack (selected == 0 ? 0 : selected - 1);
    const auto on = track != nullptr && track->getSettings().isTemporarilyRandom();
    // This sets only how the button is drawn, pressed or not, and leaves its toggle state alone.
    instantButton->setState (on ? juce::Button::buttonDown : juce::Button::buttonNormal);
}

void TQControlPanel::selectedTrackChanged (std::uint8_t)
{
    showInstantState();
}

// With one track selected, reports from the others are ignored. With 0 selected, any report counts
// and the last one decides the look.
void TQControlPanel::temporarilyRandomChanged (std::uint8_t trackNumber, bool on)
{
    const auto selected = manager.getSelectedTrack();

    if (selected == 0 || trackNumber == selected)
        instantButton->setState (on ? juce::Button::buttonDown : juce::Button::buttonNormal);
}

// The slider passes the value to its label and stops there if the manager already holds it.
void TQControlPanel::globalComplexityChanged (std::uint8_t percent)
{
    complexitySlider->slider.setValue (percent, juce::sendNotificationAsync);
}

//==============================================================================
void TQControlPanel::resized()
{
    const auto W = getWidth(), H = getHeight();

    // Areas
    const auto t = juce::jmin (H, pct (H, 58.6));
    // One pixel is left free between the areas and shows the dark background. At 1000 by 200, t is
    // 117 and m is 45, so the middle area starts at 118 and the bottom one at 164, with height 35.
    const auto g1 = juce::jmin (1, H - t);
    const auto m = juce::jmin (H - t - g1, pct (H, 22.5));
    topArea = { 0, 0, W, t };
    middleArea = { 0, t + g1, W, m };
    // The width is cut to a multiple of 5. At 1000, 26 pixels are taken off first, and 974 becomes
    // 970; the other 30 go to the reset dice.
    const auto s = juce::jmin (W, (int) ((double) (W - pct (W, 2.642)) / 5.0) * 5);
    bottomArea = { 0, t + g1 + m + 1, s, juce::jmax (0, H - t - g1 - m - 2) };

    // Main dice and its shadow
    const auto k = pct (t, 15.16);
    // The dice is a square centred in the panel. With t at 117, k is 17 and side is 83, so it runs
    // from 458 to 541 at a width of 1000.
    const auto side = juce::jmax (0, t - 2 * k);
    const juce::Rectangle<int> dice ((W - t) / 2 + k, k, side, side);
    mainDice->setBounds (dice);

    const auto shadowBounds = dice.expanded (pct (W, 0.65), pct (H, 5.0));
    mainDiceShadow->setBounds (shadowBounds);
    {
        // The shape is drawn in the shadow's own coordinates, so the dice is moved by the shadow's
        // position. The old shape is cleared first, as a path adds to what it holds.
        const auto local = dice - shadowBounds.getPosition();
        const auto v = pct (dice.getHeight(), 7.5);
        const auto u = pct (H, 2.0);
        const auto sw = (float) juce::jmax (0, dice.getWidth() - 2 * v);
        const auto sh = (float) juce::jmax (0, dice.getHeight() - 2 * u);
        mainDiceShadow->shape.clear();
        mainDiceShadow->shape.addRoundedRectangle ((float) (local.getX() + v), (float) (local.getY() + u), sw, sh, sh / 2.0f);
        mainDiceShadow->repaint();
    }

    // Top row: RANDOM, REMIX, dice, SMART, INSTANT
    const auto a = pct (t, 40.19);
    const auto C = juce::jmax (0, t - 2 * a);
    const auto D = pct (t, 18.3);
    const auto rowY = a + (C - D) / 2;
    const auto L = (float) W * 0.0718f, A = (float) W * 0.00781f;
    const auto bw = (int) L;

    // The row is built outwards from the dice. At 1000 by 200, L is 71.8 and A is 7.81, which puts
    // REMIX at 378, RANDOM at 299, SMART at 548 and INSTANT at 626.
    const auto remixX = (int) ((float) dice.getX() - A - L);
    remixButton->setBounds (remixX, rowY, bw, D);
    randomButton->setBounds (remixX - (int) (L + A), rowY, bw, D);
    const auto smartX = (int) ((float) dice.getRight() + A);
    smartButton->setBounds (smartX, rowY, bw, D);
    instantButton->setBounds ((int) ((float) (smartX + bw) + A), rowY, bw, D);

    // Top corners
    const auto b = pct (W, 3.13);
    const auto region = juce::jmax (0, W - 2 * b);
    const auto e = pct (H, 1.5);
    // Each width is limited to what the ones before it left of region, so the three buttons do not
    // overlap in a narrow panel.
    const auto modeW = juce::jmin (region, pct (W, 3.0));
    playbackButton->setBounds (b, a - e, modeW, juce::jmax (0, C + 2 * e));
    const auto perfW = juce::jmin (region - modeW, pct (W, 3.0));
    performanceButton->setBounds (b + modeW, a - e, perfW, juce::jmax (0, C + 2 * e));
    const auto exportW = juce::jmin (juce::jmax (0, region - modeW - perfW), pct (W, 8.18));
    exportButton->setBounds (W - b - exportW, a, exportW, C);

    // Middle row
    const auto c = pct (m, 27.0);
    const auto my = middleArea.getY() + c;
    const auto r = juce::jmax (0, m - 2 * c);
    // w4 and rw are the outer blocks of the row. At 1000 both are 265: the left one holds the
    // generation buttons, the right one starts at 735, and the complexity slider lies between
    // them.
    const auto w4 = juce::jmin (W, pct (W, 26.56));
    const auto rw = juce::jmin (W - w4, w4);
    const auto gp = pct (W, 0.49);
    const auto genW = pct (W, 8.2);

    patternButton->setBounds (gp, my, genW, r);
    soundsButton->setBounds (gp + genW + gp, my, genW, r);
    allButton->setBounds (3 * gp + 2 * genW, my, genW, r);

    const auto x0 = W - rw;
    const auto cellX = x0 + gp / 2;
    const auto cellW = pct (W, 7.73);
    const auto d = pct (W, 0.2);
    mixerButton->setBounds (cellX + d, my, juce::jmax (0, cellW - 2 * d), r);

    const auto lockX = cellX + cellW + gp;
    const auto lw = pct (W, 7.73);
    const auto lockW = juce::jmin (lw, pct (lw, 50.0));
    // Lock and reset share one cell of lw pixels. At 1000 it is 77 wide: the lock takes 38 and the
    // reset button 19, and the rest stays free.
    lockToggle->setBounds (lockX, my, lockW, r);
    resetLocksButton->setBounds (lockX + lockW, my, juce::jmin (lw - lockW, (int) ((double) W * 0.0773 * 0.25)), r);

    const auto infX = lockX + lw + gp;
    // The infinity control is taller than its row by extra on both sides; with m at 45 that is 6,
    // so 21 becomes 33.
    const auto extra = pct (m, 15.0);
    infinity->setBounds (infX, my - extra, juce::jmax (0, W - infX - 2 * gp), r + 2 * extra);

    // The subtractions make the slider end gp before the right block: at 1000 it starts at 281, is
    // 450 wide and stops at 731.
    complexitySlider->setBounds (w4 + 4 * gp, my, juce::jmax (0, juce::jmax (0, W - w4 - 2 * gp - rw) - 3 * gp), r);

    // Bottom row
    modeSwitch->setBounds (bottomArea);
    resetDice->setBounds (s, bottomArea.getY(), juce::jmax (0, W) - s, bottomArea.getHeight());
}

void TQControlPanel::paint (juce::Graphics& g)
{
    const auto W = (float) getWidth();
    const juce::Colour dark (TQPalette::background);
    g.fillAll (dark);

    // The gradient's points are in the parent's coordinates. A copy is moved into the panel's own,
    // so the colours run on from the parent without a break and the original stays as it was.
    auto fill = gradient;

    if (auto* parent = getParentComponent())
    {
        fill.point1 = getLocalPoint (parent, gradient.point1);
        fill.point2 = getLocalPoint (parent, gradient.point2);
    }

    g.setGradientFill (fill);

    const auto corner = W * 0.004f;
    {
        const auto top = topArea.toFloat();
        const auto cs = juce::jmin (corner, top.getWidth() / 2.0f, top.getHeight() / 2.0f);
        juce::Path p;
        // Only the lower corners are rounded; the upper ones stay square at the panel's top edge.
        p.addRoundedRectangle (top.getX(), top.getY(), top.getWidth(), top.getHeight(), cs, cs, false, false, true, true);
        g.fillPath (p);
    }

    g.fillRoundedRectangle (middleArea.toFloat(), corner);
    // Uses the bounds set in resized. The rest of the bottom row gets no fill of its own here and
    // stays dark behind the mode switch.
    g.fillRoundedRectangle (resetDice->getBounds().toFloat(), corner);

    const auto m = middleArea.getHeight();
    // The dividers leave a quarter of the row free above and below. With the middle area at 118
    // and 45 high, they run from 129 to 152.
    const auto y0 = (float) (middleArea.getY() + pct (m, 25.0));
    const auto y1 = (float) (middleArea.getY() + m - pct (m, 25.0));
    const auto Wi = getWidth();
    const auto x1 = W * 0.2656f;
    // x1 and x2 use the same 26.56 percent as the blocks in resized, so a change there has to be
    // made here too. At 1000 they lie at 265.6 and 735, and x3 and x4 at 819 and 889.
    const auto x2 = (float) (Wi - pct (Wi, 26.56));
    const auto x3 = x2 + (float) (pct (Wi, 7.73) + pct (Wi, 0.75));
    const auto x4 = x2 + (float) (2 * pct (Wi, 7.73));

    g.setColour (dark);

    for (auto x : { x1, x2, x3, x4 })
        g.drawLine (x, y0, x, y1, 0.3f);
}
