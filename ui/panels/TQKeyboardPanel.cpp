/*
 * Lays a row of ten buttons over the performance keyboard and connects them with the performance
 * manager. Toggles write their new state to the manager, and its listener callbacks write the
 * state back into the buttons without a notification, so changes made elsewhere show too and no
 * loop arises. GENERATE and CLEAR ALL instead run a one-off change inside an action of the action
 * manager. The constructor registers as listener once all children exist, and the destructor
 * unregisters before any of them goes.
 */
#include "TQKeyboardPanel.h"

#include "TQMidiLearnAction.h"

namespace
{
int percentOf (int length, double percent) noexcept   { return (int) ((double) length * percent / 100.0); }
} // namespace

TQKeyboardPanel::TQKeyboardPanel (TQManager& m, tqk::Animator& animator)
    : manager (m), performanceManager (m.getPerformanceManager())
{
    setWantsKeyboardFocus (false);
    setOpaque (true);

    keyboard = std::make_unique<TQPerformanceKeyboard> (manager, animator);
    addAndMakeVisible (*keyboard);

    struct Spec
    {
        const char* caption;
        const char* id;
        bool toggles;
        bool initial;
        std::function<void (juce::TextButton&)> onClick;
    };

    auto* pm = &performanceManager;
    // Makes the handler for MOVE, LOCK and CLEAR: switching one on selects its action, and
    // switching it off again selects none.
    auto action = [pm] (TQSnapshotAction a)
    {
        return [pm, a] (juce::TextButton& b) { pm->setSnapshotAction (b.getToggleState() ? a : TQSnapshotAction::none); };
    };

    // The order must follow ButtonIndex, because entry i becomes buttons[i], which the rest of the
    // class reaches by names such as buttons[lock].
    const Spec specs[numButtons] = {
        { "HOLD", TQMidiLearn::cueHoldActionName, true, pm->isHoldCue(), [pm] (juce::TextButton& b) { pm->setHoldCue (b.getToggleState()); } },
        { "HOLD", TQMidiLearn::soloHoldActionName, true, pm->isHoldSolo(), [pm] (juce::TextButton& b) { pm->setHoldSolo (b.getToggleState()); } },
        { "GENERATE", TQMidiLearn::snapshotGenerateActionName, false, false, [this] (juce::TextButton&) { generateSnapshots(); } },
        { "MOVE", "", true, false, action (TQSnapshotAction::move) },
        { "LOCK", "", true, false, action (TQSnapshotAction::lock) },
        { "CLEAR", "", true, false, action (TQSnapshotAction::clear) },
        { "CLEAR ALL", TQMidiLearn::snapshotClearAllActionName, false, false, [this] (juce::TextButton&) { clearAllSnapshots(); } },
        { "HOLD", TQMidiLearn::snapshotHoldActionName, true, pm->isHoldSnapshot(), [pm] (juce::TextButton& b) { pm->setHoldSnapshot (b.getToggleState()); } },
        { "Q", TQMidiLearn::performanceQuantizationActionName, true, pm->isQuantMode(), [pm] (juce::TextButton& b) { pm->setQuantMode (b.getToggleState()); } },
        { "R", TQMidiLearn::performanceRetriggerActionName, true, pm->isRetriggerMode(), [pm] (juce::TextButton& b) { pm->setRetriggerMode (b.getToggleState()); } },
    };

    for (size_t i = 0; i < (size_t) numButtons; ++i)
    {
        auto& spec = specs[i];
        auto button = std::make_unique<juce::TextButton> (spec.caption);
        auto* b = button.get();
        b->setClickingTogglesState (spec.toggles);
        b->setToggleState (spec.initial, juce::dontSendNotification);
        // The handler is copied into the callback, since specs ends with the constructor. The
        // button pointer stays valid because the button owns the callback.
        b->onClick = [b, fn = spec.onClick] { fn (*b); };
        b->setComponentID (spec.id);
        b->setLookAndFeel (&buttonLAF);
        b->setWantsKeyboardFocus (false);
        addAndMakeVisible (*b);
        buttons[i] = std::move (button);
    }

    buttons[retrigger]->setTooltip (retriggerTooltip);
    // The three action toggles start off in the table and take the manager's current action here.
    snapshotActionChanged (performanceManager.getSnapshotAction());
    performanceManager.addListener (this);
}

TQKeyboardPanel::~TQKeyboardPanel()
{
    // Comes first, so that no callback can reach a button that is already destroyed.
    performanceManager.removeListener (this);

    for (auto i = (int) numButtons; --i >= 0;)
    {
        // Detaches the look before buttonLAF is destroyed with the panel.
        buttons[(size_t) i]->setLookAndFeel (nullptr);
        buttons[(size_t) i].reset();
    }

    keyboard.reset();
}

void TQKeyboardPanel::paint (juce::Graphics& g)
{
    // The component is declared opaque, so it has to cover its whole area.
    g.fillAll (juce::Colour (0xff252533));
}

void TQKeyboardPanel::resized()
{
    const int W = getWidth(), H = getHeight();

    keyboard->setBounds (0, 0, W, H);

    // The keys share the width as 28 equal parts; an empty panel keeps the previous key width.
    if (W > 0)
        keyboard->setKeyWidth ((float) W / 28.0f);

    const int y = percentOf (H, 5.0);
    // The strip is 27.3 percent of the height, less the margin y above and below. At a height of
    // 200 it ends at 54 and y is 10, so the buttons are 34 high.
    const int bh = juce::jmax (0, juce::jmax (0, juce::jmin (H, percentOf (H, 27.3)) - y) - y);

    const double g = (double) W * 5.7 / 100.0;
    const double p = (double) W * 0.5 / 100.0;
    const int l = (int) p;

    const int s1 = juce::jmin (W, percentOf (W, 25.0));
    const int s2 = juce::jmin (W - s1, percentOf (W, 25.0));
    // Puts each of the first two buttons at the right end of its quarter. At a width of 1000, g is
    // 57 and p is 5, so o is 188 and the buttons cover 188 to 245 and 438 to 495.
    const int o = (int) ((double) W * 25.0 / 100.0 - g - p);

    buttons[cueHold]->setBounds (o, y, juce::jmax (0, juce::jmax (0, s1 - o) - l), bh);
    buttons[soloHold]->setBounds (s1 + o, y, juce::jmax (0, juce::jmax (0, s2 - o) - l), bh);

    // The third zone is cut from its right end.
    int right = W;
    int rest = W - s1 - s2;

    auto place = [&] (ButtonIndex i, int sliceWidth)
    {
        // A slice never exceeds what is left, so in a narrow panel the buttons shrink to nothing
        // instead of running into the second zone.
        const int slice = juce::jmax (0, juce::jmin (rest, sliceWidth));
        right -= slice;
        rest -= slice;
        buttons[(size_t) i]->setBounds (right, y, juce::jmax (0, slice - l), bh);
    };

    // The call order sets the positions from right to left. At a width of 1000 these two take 24
    // pixels each and the next six 62 each, which puts GENERATE at 580.
    place (retrigger, (int) (g / 3.0 + p));
    place (quantise, (int) (g / 3.0 + p));

    for (auto i : { snapshotHold, clearAll, clear, lock, move, generate })
        place (i, (int) (g + p));
}

//==============================================================================
void TQKeyboardPanel::generateSnapshots()
{
    auto& actions = manager.getActionManager();
    actions.startAction();
    actions.generateAllSnapshots();   // the locked slots are left as they are
    actions.endAction();
}

void TQKeyboardPanel::clearAllSnapshots()
{
    auto& actions = manager.getActionManager();
    actions.startAction();
    performanceManager.clearAllSnapshots();   // the callback lock, then the performance manager's
    actions.endAction();
}

void TQKeyboardPanel::snapshotActionChanged (TQSnapshotAction a)
{
    // At most one of the three is on, and none switches all off. A notification would do harm
    // here: turning LOCK off after a press on MOVE would run LOCK's handler, which selects none
    // and cancels the move.
    buttons[move]->setToggleState (a == TQSnapshotAction::move, juce::dontSendNotification);
    buttons[lock]->setToggleState (a == TQSnapshotAction::lock, juce::dontSendNotification);
    buttons[clear]->setToggleState (a == TQSnapshotAction::clear, juce::dontSendNotification);
}

void TQKeyboardPanel::holdCueChanged (bool on)        { buttons[cueHold]->setToggleState (on, juce::dontSendNotification); }
void TQKeyboardPanel::holdSoloChanged (bool on)       { buttons[soloHold]->setToggleState (on, juce::dontSendNotification); }
void TQKeyboardPanel::holdSnapshotChanged (bool on)   { buttons[snapshotHold]->setToggleState (on, juce::dontSendNotification); }

void TQKeyboardPanel::quantModeChanged (bool on)
{
    buttons[quantise]->setToggleState (on, juce::dontSendNotification);
    // The keyboard is repainted along with the button, here and for retrigger, unlike in the hold
    // callbacks.
    keyboard->repaint();
}

void TQKeyboardPanel::retriggerModeChanged (bool on)
{
    buttons[retrigger]->setToggleState (on, juce::dontSendNotification);
    keyboard->repaint();
}
