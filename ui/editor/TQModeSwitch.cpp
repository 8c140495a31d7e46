/*
 * Draws the five lane tabs and drives the dice, reset and lock buttons laid over them. Clicks
 * write to the manager or to the tracks' dice, and the listener callbacks bring the outcome back,
 * so the highlight moves in sequencerModeChanged and not in mouseDown. The selected track is 0 for
 * all tracks and otherwise counts from 1, while getTrack counts from 0. A fade lives in
 * previousLane, currentLane and progress, which the animation step advances and paint reads.
 */
#include "TQModeSwitch.h"

#include "TQPalette.h"
#include "TQResources.h"
#include "TQTrack.h"

// The order must match laneIdNames and the numbers of TQSequencerMode, since one lane index serves
// all three.
const char* const TQModeSwitch::captions[numLanes] = { "STEPS", "DENSITY", "PITCH", "VOLUME", "PAN" };

namespace
{
const char* const laneIdNames[TQModeSwitch::numLanes] = { "Steps", "Density", "Pitch", "Volume", "Pan" };

// Returning a byte selects the 0 to 255 overload of withAlpha. Values outside 0 to 1 are clamped
// before the cast; 0.36 gives 91.8 and rounds to 92.
juce::uint8 alphaByte (float a) noexcept
{
    if (a <= 0.0f) return 0x00;
    if (a >= 1.0f) return 0xff;
    return (juce::uint8) juce::roundToInt (a * 255.0f);
}
} // namespace

TQModeSwitch::TQModeSwitch (TQManager& m, tqk::Animator& a) : manager (m), animator (a)
{
    // An opaque component must cover its whole area itself; paint does so with fillAll, as the
    // tabs leave gaps and rounded corners.
    setOpaque (true);
    // Equal lanes mean that no fade is under way, so the first paint shows the manager's lane at
    // once.
    currentLane = previousLane = (std::uint8_t) manager.getSequencerMode();

    for (int lane = 0; lane < numLanes; ++lane)
    {
        const juce::String name (laneIdNames[lane]);

        auto& dice = laneDice[(size_t) lane];
        dice = std::make_unique<TQModeSwitchButton>();
        dice->setIcons ("dicegrey", "dicebright");
        dice->imageMarginPercent = 28.0f;
        dice->setTooltip ("This randomizes all setting for the selected tab. The amount of randomization by default is determied by the main complexity slider, or can be set to custom value(s) from the controls inside the tab");
        // MIDI learn finds controls by component ID among direct children, so these names are more
        // than labels.
        dice->setComponentID (name + " Dice");
        dice->onClick = [this, lane] { diceClicked (lane); };
        addAndMakeVisible (*dice);

        auto& reset = resetDice[(size_t) lane];
        reset = std::make_unique<TQModeSwitchButton>();
        reset->setIcons ("resetdice", "resetdicedown");
        reset->imageMarginPercent = 24.0f;
        reset->setTooltip ("This resets to default all setting for the selected tab");
        reset->setComponentID (name + " Reset");
        reset->onClick = [this, lane] { resetClicked (lane); };
        addAndMakeVisible (*reset);

        auto& lock = lockToggles[(size_t) lane];
        lock = std::make_unique<TQModeSwitchButton>();
        lock->setIcons ("active_on", {}, "active_off");
        lock->imageMarginPercent = 28.0f;
        lock->setClickingTogglesState (true);
        lock->setColour (juce::DrawableButton::backgroundOnColourId, lock->backgroundColour);
        lock->setComponentID (name + " Active");
        lock->onClick = [this, lane] { lockClicked (lane); };
        addAndMakeVisible (*lock);
    }

    for (int lane = 0; lane < numLanes; ++lane)
    {
        auto& p = placeholder[(size_t) lane];
        p = std::make_unique<juce::Component>();
        p->setComponentID (juce::String (laneIdNames[lane]) + " Editor");
        // The placeholders are added after the buttons and lie above them in child order, so they
        // must let clicks through. They stay hidden and only carry an ID and the bounds of the
        // tab's icon area.
        p->setInterceptsMouseClicks (false, false);
        addAndMakeVisible (*p);
        p->setVisible (false);
    }

    manager.addListener (this);

    // Every track's dice is followed, not just the shown one, so a change of selection needs no
    // new registration; lockChanged filters by track.
    for (int i = 0; i < TQSession::numTracks; ++i)
        if (auto* track = manager.getTrack (i))
            track->getDice().addListener (this);

    if (auto* dice = shownDice())
        for (int lane = 0; lane < numLanes; ++lane)
            lockToggles[(size_t) lane]->setToggleState (dice->isLaneLocked ((TQSequencerMode) lane), juce::dontSendNotification);
}

TQModeSwitch::~TQModeSwitch()
{
    manager.removeListener (this);

    for (int i = 0; i < TQSession::numTracks; ++i)
        if (auto* track = manager.getTrack (i))
            track->getDice().removeListener (this);
}

// Selections 0 and 1 both lead to index 0, and selection 3 leads to index 2.
TQDice* TQModeSwitch::shownDice() const
{
    const auto selected = manager.getSelectedTrack();
    auto* track = manager.getTrack (selected == 0 ? 0 : selected - 1);
    return track != nullptr ? &track->getDice() : nullptr;
}

//==============================================================================
void TQModeSwitch::mouseDown (const juce::MouseEvent& e)
{
    if (onMouseDown)
        onMouseDown();

    // Before the first layout the width is 0 and the division below would be meaningless.
    if (tabWidth <= 0.0f)
        return;

    // With tabs 100 wide, a press at x = 250 gives lane 2. The clamp keeps the cast to a mode
    // within the five lanes.
    const auto lane = juce::jlimit (0, numLanes - 1, (int) (e.position.x / tabWidth));
    manager.setSequencerMode ((TQSequencerMode) lane);
}

void TQModeSwitch::diceClicked (int lane)
{
    manager.getControlsManager().randomizeLane ((TQSequencerMode) lane, false);
}

void TQModeSwitch::resetClicked (int lane)
{
    // resetSelectedTab takes no lane, so the clicked lane has to become the selected one first.
    manager.setSequencerMode ((TQSequencerMode) lane);
    manager.getControlsManager().resetSelectedTab();
}

void TQModeSwitch::lockClicked (int lane)
{
    // The button has already toggled when onClick runs, so this is the new state.
    const auto locked = lockToggles[(size_t) lane]->getToggleState();
    const auto selected = manager.getSelectedTrack();

    for (int i = 0; i < TQSession::numTracks; ++i)
        if (selected == 0 || selected == i + 1)
            if (auto* track = manager.getTrack (i))
                track->getDice().setLockUnit ((TQSequencerMode) lane, locked);
}

//==============================================================================
void TQModeSwitch::sequencerModeChanged (TQSequencerMode mode)
{
    const auto lane = (std::uint8_t) mode;

    // A repeated mode must stop here: it would set previousLane to the current lane and restart
    // the fade from 0.
    if (lane == currentLane)
        return;

    previousLane = currentLane;
    currentLane = lane;

    // Nobody sees a fade while hidden. With progress at 1, the new tab paints in full and the old
    // one at alpha 0.
    if (! isShowing())
    {
        repaint();
        return;
    }

    progress = 0.0f;
    animator.addAnimation (this, [this]
    {
        // Steps of 0.12 reach 0.96 after eight calls and pass 1 on the ninth, where progress is
        // set to exactly 1 and the lanes are made equal to end the fade-out.
        progress += 0.12f;
        const auto finished = progress >= 1.0f;

        if (finished)
        {
            previousLane = currentLane;
            progress = 1.0f;
        }

        repaint();
        return ! finished;
    });
}

void TQModeSwitch::selectedTrackChanged (std::uint8_t track)
{
    if (track == 0)
        return;

    if (auto* t = manager.getTrack (track - 1))
        for (int lane = 0; lane < numLanes; ++lane)
            lockToggles[(size_t) lane]->setToggleState (t->getDice().isLaneLocked ((TQSequencerMode) lane), juce::dontSendNotification);
}

void TQModeSwitch::lockChanged (std::uint8_t trackIndex, TQSequencerMode lane, bool locked)
{
    // trackIndex counts from 0, so it is compared with the shown index: selection 3 accepts only
    // index 2, and selections 0 and 1 accept index 0.
    const auto selected = manager.getSelectedTrack();
    const auto shown = selected <= 1 ? 0 : selected - 1;
    const auto i = (int) lane;

    if (trackIndex == shown && juce::isPositiveAndBelow (i, numLanes))
        lockToggles[(size_t) i]->setToggleState (locked, juce::dontSendNotification);
}

//==============================================================================
void TQModeSwitch::resized()
{
    const auto W = getWidth(), H = getHeight();
    tabWidth = (float) W / 5.0f;
    int x0 = 0;

    for (int lane = 0; lane < numLanes; ++lane)
    {
        // One pixel of each cell is left as the gap between tabs. At a width of 1000, cell is 200,
        // inner 199, left 38, right 161, s 14 and g 9.
        const auto cell = juce::jmin (W - x0, (int) tabWidth);
        const auto inner = cell < 2 ? 0 : cell - 1;
        const auto left = juce::jmin (inner, (int) ((float) inner * 0.191f));
        const auto right = inner - left;
        const auto s = (int) ((float) right * 0.0931f);
        const auto g = (int) ((float) right * 0.0567f);
        const auto y = (H - s) / 2;

        // From the right end of the inner area leftwards: gap, lock, gap, reset, gap, dice.
        auto rest = right;
        auto x = x0 + inner;
        // Moves x leftwards by at most what remains, so in a narrow tab the buttons shrink to
        // nothing instead of running into the icon area.
        auto take = [&rest, &x] (int amount)
        {
            const auto a = juce::jmin (rest, amount);
            rest -= a;
            x -= a;
            return a;
        };

        take (g);
        // take changes x, so it needs a statement of its own before setBounds reads x. In the
        // example above, the first tab's lock lands at 176, its reset at 153 and its dice at 130.
        const auto lockW = take (s);
        lockToggles[(size_t) lane]->setBounds (x, y, lockW, s);
        take (g);
        const auto resetW = take (s);
        resetDice[(size_t) lane]->setBounds (x, y, resetW, s);
        take (g);
        const auto diceW = take (s);
        laneDice[(size_t) lane]->setBounds (x, y, diceW, s);

        const auto c = (int) ((float) right * 0.07f);
        placeholder[(size_t) lane]->setBounds (x0 + c, 0, juce::jmax (0, left - 2 * c), H);

        x0 += cell;
    }
}

void TQModeSwitch::paint (juce::Graphics& g)
{
    const auto W = (float) getWidth(), H = (float) getHeight();
    g.fillAll (TQPalette::background);
    g.setFont (TQResources::getWavehausBoldFont (H * 0.22f, 0.1f));

    const auto* parent = getParentComponent();
    // The radius follows the parent's width, so it scales with the panel: 1000 pixels give 3.
    const auto corner = (float) (parent != nullptr ? parent->getWidth() : getWidth()) * 0.003f;
    const juce::Colour captionColour (TQPalette::captionText);
    auto x = 0.0f;

    for (int i = 0; i < numLanes; ++i)
    {
        const auto cell = juce::jmin (W - x, tabWidth);
        const auto inner = juce::jmax (0.0f, cell - 1.0f);
        const auto left = juce::jmin (inner, inner * 0.191f);
        const juce::Rectangle<float> tab (x, 0.0f, inner, H);
        const juce::Rectangle<float> iconArea (x + inner * 0.07f, 0.0f, juce::jmax (0.0f, left - 2.0f * inner * 0.07f), H);
        const auto captionX = x + left + inner * 0.0567f;
        const juce::Rectangle<float> captionArea (captionX, 0.0f, juce::jmax (0.0f, x + inner - captionX), H);

        // Fill and caption share one alpha, and the caption is drawn again with each layer because
        // the fill would cover it.
        auto drawTab = [&] (juce::Colour fill, float alpha)
        {
            g.setColour (fill.withAlpha (alphaByte (alpha)));
            g.fillRoundedRectangle (tab, corner);
            g.setColour (captionColour.withAlpha (alphaByte (alpha)));
            g.drawText (captions[i], captionArea, juce::Justification::centredLeft, true);
        };

        drawTab (TQPalette::gradientBottom, 1.0f);

        if (i == currentLane)
        {
            // The highlight is laid over the full base tab, so a partial alpha blends from the
            // base colour. At progress 0.36 it has alpha 92 while the tab being left has 163.
            drawTab (TQPalette::textBox, progress);

            if (auto* icon = TQResources::getIcon ("tabon"))
                icon->drawWithin (g, iconArea, juce::RectanglePlacement::centred, 1.0f);
        }
        else if (auto* icon = TQResources::getIcon ("taboff"))
        {
            icon->drawWithin (g, iconArea, juce::RectanglePlacement::centred, 1.0f);
        }

        // Drawn last, over the tab's off icon, so the icon comes through as this layer fades.
        if (i == previousLane && previousLane != currentLane)
            drawTab (TQPalette::gradientTop, 1.0f - progress);

        x += cell;
    }
}
