/*
 * Checks the settings page from layout to wiring: the place of its parts, captions that fit at
 * several font sizes, and controls that write to the settings, the tracks, the MIDI manager and
 * the MIDI-learn slots. Most tests run on a fixture holding a real processor and a 1000 by 750
 * page; they drive a control, let the message loop run where the effect arrives later, then read
 * the model or the refreshed row. Devices, hosts and listeners of the tests' own stand where
 * hardware or a standalone window would be. The settings object, the files and the build kind
 * outlive a single test, so tests that change them put them back or start by clearing them.
 */
#include "TQMidiLearnAction.h"
#include "TQTooltips.h"
#include "TQEditor.h"
#include "TQMessageLoop.h"
#include "TQMidiLearnManager.h"
#include "TQPaths.h"
#include "TQProcessor.h"
#include "TQRunAs.h"
#include "TQSettings.h"
#include "TQSettingsPanel.h"
#include "TQFittedFont.h"
#include "TQMidiDevicesTabsLAF.h"

#include <gtest/gtest.h>

#include <functional>
#include <iterator>

using tqtest::AsPlugin;
using tqtest::runMessageLoopFor;
using tqtest::settleUntil;

namespace
{
// Rectangles are compared as text so that a failed check prints position and size. Taking the
// rectangle by value also lets a caller pass a braced list such as { 35, 123, 454, 254 }.
juce::String str (juce::Rectangle<int> r)   { return r.toString(); }

/** A settings page of its own over a real processor, at the size of the worked example. */
struct PageFixture : ::testing::Test
{
    // Declaration order matters here: the manager is a reference into the processor, and the page
    // is built on both. The false asks for the standalone kind, the same argument the editor test
    // passes in as its plugin flag.
    TQProcessor processor { false };
    TQManager& manager = processor.getManager();
    juce::ColourGradient gradient { juce::Colour (0xff5a5c7c), 0.0f, 0.0f, juce::Colour (0xff4e506c), 0.0f, 250.0f, false };
    std::unique_ptr<TQSettingsPanel> page;

    void SetUp() override
    {
        page = std::make_unique<TQSettingsPanel> (manager, gradient);
        page->setSize (1000, 750);
    }

    // The page goes while the processor and manager it refers to are still alive. The short run of
    // the message loop then delivers what was already queued, before the processor is destroyed as
    // well.
    void TearDown() override
    {
        page.reset();
        runMessageLoopFor (20);
    }

    /** The row component of a list, with the list's tab in front (a hidden list keeps its rows). */
    template <typename Row>
    Row* row (juce::ListBox& list, int index)
    {
        // Looks through both tab components for the tab whose content is this list and selects it.
        // A list that lies in no tab, such as the mapping list, changes nothing here.
        for (auto* tabs : { page->deviceTabs.get(), page->groupTabs.get() })
            for (int t = 0; t < tabs->getNumTabs(); ++t)
                if (tabs->getTabContentComponent (t) == &list)
                    tabs->setCurrentTabIndex (t);

        // Rows are built from the model first, since a list box has components only for rows in
        // its visible range. The result is null for a row out of range or of another type, so
        // callers check it before use. Fetch the row again after a change that may refresh the
        // list, rather than keep the pointer.
        list.updateContent();
        return dynamic_cast<Row*> (list.getComponentForRowNumber (index));
    }

    // triggerClick only posts the click, so the button's handler has run only after the message
    // loop has turned.
    void clickToggle (juce::Button& b)   { b.triggerClick(); runMessageLoopFor (20); }
};
} // namespace

// Pins the layout to exact pixels at 1000 by 750. Any change of a proportion, margin or rounding
// rule in the page shows up here and has to be carried into the table.
TEST_F (PageFixture, TheWorkedLayoutExamplePlacesEverySection)
{
    auto& p = *page;
    // The first tab has no lock button strip, which would make the device tabs 30 px shorter. The
    // explicit resized() lays the page out for that tab whatever was in front before.
    p.deviceTabs->setCurrentTabIndex (0);
    p.resized();

    struct Row { const char* name; juce::Component* c; juce::Rectangle<int> expected; };
    // The left column can be checked by adding up: 75 + 292 + 228 + 71 is 666, and three gaps of 4
    // make 678. The first block starts at 40, so its frame is at 44 and 75 - 8 = 67 high. The
    // second block starts at 40 + 75 + 4 = 119, its frame at 123; the third at 415 with its frame
    // at 419; the last at 647 with its frame at 651. That one ends at 714, the same line on which
    // the font size selector and the autosave button end (687 + 27).
    const Row rows[] = {
        // Band of 678 from y 40; blocks of 75, 292, 228 and 71 with gaps of 4; frames inset by 4.
        { "output",        p.outputFrame.get(),            { 35, 44, 223, 67 } },
        { "ccChannel",     p.ccChannelFrame.get(),         { 266, 44, 223, 67 } },
        { "devices",       p.deviceFrame.get(),            { 35, 123, 454, 284 } },
        { "groups",        p.groupFrame.get(),             { 35, 419, 454, 220 } },
        { "groupTabs",     p.groupTabs.get(),              { 35, 419, 454, 220 } },
        { "library",       p.libraryFrame.get(),           { 35, 651, 454, 63 } },
        { "mappings",      p.mappingsFrame.get(),          { 511, 44, 454, 629 } },
        { "mappingList",   p.midiMappingsList.get(),       { 517, 80, 442, 586 } },
        { "fontSize",      p.fontSizeSelector.get(),       { 812, 687, 153, 27 } },
        { "autosave",      p.autosaveButton.get(),         { 515, 687, 199, 27 } },
        { "deviceCombo",   p.audioDeviceCombo.get(),       { 52, 78, 189, 33 } },
        { "ccCombo",       p.ccChannelCombo.get(),         { 283, 78, 189, 33 } },
        { "deviceTabs",    p.deviceTabs.get(),             { 35, 123, 454, 284 } },
        { "panic",         p.panicButton.get(),            { 415, 123, 74, 31 } },
        { "groupReset",    p.groupResetButton.get(),       { 415, 419, 74, 31 } },
        { "libraryPath",   p.libraryPathEditor.get(),      { 50, 682, 393, 26 } },
        { "libraryButton", p.libraryLocationButton.get(),  { 447, 688, 37, 20 } },
    };

    for (auto& r : rows)
        EXPECT_EQ (str (r.c->getBounds()), str (r.expected)) << r.name;

    EXPECT_EQ (p.midiMappingsList->getRowHeight(), 37);
    EXPECT_EQ (p.performanceList->getRowHeight(), 54);
    EXPECT_EQ (p.midiInputsList->getRowHeight(), 34);
    EXPECT_EQ (p.midiOutputsList->getRowHeight(), 41);
    EXPECT_EQ (p.fixedNotesOutputList->getRowHeight(), 31);
    EXPECT_EQ (p.linearGroupList->getRowHeight(), 31);
    // The bar's width below follows from the Panic button's share: 16.5 % of 454 is 74.91, cut to
    // 74, which leaves 380 for the tabs. The bar therefore ends at 35 + 380 = 415, exactly where
    // the Panic button starts, and the cast must round down for the two to meet.
    EXPECT_EQ (p.deviceTabs->getTabBarDepth(), 32);

    // The tab bar gives up the Panic button's share of its width.
    EXPECT_EQ (p.deviceTabs->getTabbedButtonBar().getWidth(), 454 - (int) (16.5f * 454 / 100.0f));
}

// Walks the tabs in order and expects the device tabs to shrink for one of them and to grow back
// for the next, so the page has to lay itself out on each tab change without a call from the test.
TEST_F (PageFixture, TheLockButtonTakesTheFixedNotesOutputsStripOnly)
{
    auto& p = *page;

    for (int tab = 0; tab < p.deviceTabs->getNumTabs(); ++tab)
    {
        p.deviceTabs->setCurrentTabIndex (tab);
        // Index 3 holds for the standalone page only. The plugin page has no MIDI Inputs tab, so
        // there the same tab is number 2.
        const bool fixedOutputs = tab == 3;
        EXPECT_EQ (p.lockMidiOutputsButton->isVisible(), fixedOutputs) << tab;
        EXPECT_EQ (str (p.deviceTabs->getBounds()), str (fixedOutputs ? juce::Rectangle<int> { 35, 123, 454, 254 }
                                                                       : juce::Rectangle<int> { 35, 123, 454, 284 })) << tab;

        // The tabs now end at 123 + 254 = 377, and the button reaches from 362 to 392, centred on
        // that edge. Across, 95 to 429 has its middle at 262, the middle of the 454 px section
        // that starts at 35.
        if (fixedOutputs)
            EXPECT_EQ (str (p.lockMidiOutputsButton->getBounds()), str ({ 95, 362, 334, 30 }));
    }
}

// Guards the layout against sizes where margins and gaps alone are larger than the page.
// Subtracting them blindly would give negative sizes or parts pushed out past the edge or over
// each other.
TEST_F (PageFixture, APageSmallerThanItsMarginsKeepsItsPartsInsideAndApart)
{
    auto& p = *page;
    // Collected once, since resizing moves the frames but does not replace them. Further down each
    // pair is compared a single time (j starts at i + 1), 15 pairs for the six frames; frames that
    // merely touch do not count as overlapping.
    const std::pair<const char*, juce::Component*> frames[] = {
        { "output", p.outputFrame.get() }, { "ccChannel", p.ccChannelFrame.get() }, { "devices", p.deviceFrame.get() },
        { "groups", p.groupFrame.get() }, { "library", p.libraryFrame.get() }, { "mappings", p.mappingsFrame.get() },
    };

    // Every part of the page that takes room at all lies inside it.
    std::function<void (juce::Component&, const juce::String&, int)> checkInside = [&] (juce::Component& parent, const juce::String& size, int depth)
    {
        // The depth says how many levels below the direct children are checked too; the calls here
        // pass 0, so only the page's own children are. The function is held in a std::function
        // because a lambda cannot name itself to recurse.
        for (auto* c : parent.getChildren())
        {
            // A part with no width or height draws nothing, so its position is free. This is how a
            // part may give way on a tiny page.
            if (! c->getBounds().isEmpty())
                EXPECT_TRUE (parent.getLocalBounds().contains (c->getBounds()))
                    << size << ": " << c->getName() << " " << c->getBounds().toString() << " in " << parent.getName() << " " << parent.getLocalBounds().toString();

            if (depth > 0)
                checkInside (*c, size, depth - 1);
        }
    };

    // At 0 by 0 no part with a size can lie inside, so each child must have collapsed to nothing.
    // The larger sizes let some parts come back while others still lack room.
    for (auto size : { juce::Point<int> (0, 0), juce::Point<int> (3, 2), juce::Point<int> (40, 10), juce::Point<int> (120, 90), juce::Point<int> (300, 200) })
    {
        page->setSize (size.x, size.y);
        checkInside (p, size.toString(), 0);

        // The sections never overlap one another.
        for (size_t i = 0; i < std::size (frames); ++i)
            for (size_t j = i + 1; j < std::size (frames); ++j)
                EXPECT_FALSE (frames[i].second->getBounds().intersects (frames[j].second->getBounds()))
                    << size.toString() << ": " << frames[i].first << " " << frames[i].second->getBounds().toString()
                    << " and " << frames[j].first << " " << frames[j].second->getBounds().toString();
    }

    // Back at a size that fits, the worked layout returns.
    page->setSize (1000, 750);
    // The layout may depend on the current size only. Anything carried over from the tiny sizes
    // before, such as a clamped margin, would shift this frame.
    EXPECT_EQ (str (p.mappingsFrame->getBounds()), str ({ 511, 44, 454, 629 }));
}

namespace
{
/** Lays the component and everything in it out again, as a change of the font size does. */
void relayout (juce::Component& c)
{
    // The call is made directly because setSize with an unchanged size does not lead to resized().
    // The parent comes first: its layout sets the bounds the children then lay themselves out in.
    c.resized();

    // A layout may make or drop children (a list's rows): walk a copy, skipping those that went.
    std::vector<juce::Component::SafePointer<juce::Component>> children;

    // A SafePointer turns null when its component is deleted, so a child dropped while a sibling
    // is being laid out is skipped below rather than called after its end.
    for (auto* child : c.getChildren())
        children.emplace_back (child);

    for (auto& child : children)
        if (child != nullptr)
            relayout (*child);
}

/** Every component below the parent that is showing, with its bounds in the parent's space. */
void forEachShowing (juce::Component& parent, juce::Component& c, const std::function<void (juce::Component&, juce::Rectangle<int>)>& fn)
{
    for (auto* child : c.getChildren())
    {
        // Leaving out an invisible child leaves out everything inside it as well. The visible flag
        // is read instead of isShowing(), which stays false here because the page is never put on
        // the desktop.
        if (! child->isVisible())
            continue;

        fn (*child, parent.getLocalArea (child->getParentComponent(), child->getBounds()));
        forEachShowing (parent, *child, fn);
    }
}

/** The font size setting for one test, put back afterwards. */
struct ExtraFontHeight
{
    // The old value is saved by the initialiser before the body overwrites it. The destructor
    // restores it even when a failed ASSERT leaves the test early; without that, later tests would
    // measure with the wrong font size, since the settings object is shared.
    explicit ExtraFontHeight (int extra) : before (TQSettings::instance().extraFontHeight.load())   { TQSettings::instance().extraFontHeight = extra; }
    ~ExtraFontHeight()   { TQSettings::instance().extraFontHeight = before; }
    const int before;
};
} // namespace

// Runs each font size against three page sizes, the hardest pair being the largest fonts on the
// smallest page. A caption passes when its text, in the font its look would choose, is no wider
// and no higher than the room it has.
TEST_F (PageFixture, CaptionsFitTheirBoundsAtEveryFontSize)
{
    auto& p = *page;

    for (auto extra : { 0, 10, 20 })
    {
        const ExtraFontHeight fontSize (extra);

        for (auto size : { juce::Point<int> (1000, 750), juce::Point<int> (820, 560), juce::Point<int> (600, 420) })
        {
            page->setSize (size.x, size.y);
            // In the first round the page already measures 1000 by 750, so setSize does nothing
            // and only this call makes the parts take up the font size. In later rounds it also
            // reaches children whose own bounds stayed the same.
            relayout (p);
            const auto where = "+" + juce::String (extra) + "% at " + size.toString() + ": ";

            // The tab captions, each tab shown in turn so that every list has its rows.
            for (auto* tabs : { p.deviceTabs.get(), p.groupTabs.get() })
            {
                for (int t = 0; t < tabs->getNumTabs(); ++t)
                {
                    auto* button = tabs->getTabbedButtonBar().getTabButton (t);
                    const auto caption = button->getButtonText();

                    if (caption.startsWith ("Fixed Notes"))
                        continue;   // drawn as an icon

                    // The font is derived from the caption and the button's bounds together, so it
                    // has to be asked for after the layout. Width and height are checked
                    // separately to show which of the two fails.
                    const auto font = TQMidiDevicesTabsLAF::getCaptionFont (caption, button->getLocalBounds().toFloat());
                    EXPECT_LE (font.getStringWidthFloat (caption), (float) button->getWidth()) << where << caption;
                    EXPECT_LE (font.getHeight(), (float) button->getHeight()) << where << caption;
                }
            }

            // Only the front tab's list is among the showing components, so each tab has to be
            // selected for its labels to be visited. The page is laid out again after each switch
            // because the newly shown rows need their bounds and fonts for this size.
            for (int t = 0; t < p.deviceTabs->getNumTabs(); ++t)
            {
                p.deviceTabs->setCurrentTabIndex (t);
                relayout (p);

                // Every label's text, in the font its look draws it with, within the label.
                forEachShowing (p, p, [&] (juce::Component& c, juce::Rectangle<int>)
                {
                    if (auto* label = dynamic_cast<juce::Label*> (&c); label != nullptr && label->getText().isNotEmpty() && ! label->getBounds().isEmpty())
                    {
                        const auto font = label->getLookAndFeel().getLabelFont (*label);
                        EXPECT_TRUE (TQFittedFont::fits (font, label->getText(), (float) label->getWidth(), (float) label->getHeight()))
                            << where << label->getText() << " at " << font.getHeight() << " in " << label->getBounds().toString()
                            << ", " << font.getStringWidthFloat (label->getText()) << " wide";
                    }
                });
            }

            // Puts the first tab back in front, so that the next size starts from the layout
            // without the lock button's strip.
            p.deviceTabs->setCurrentTabIndex (0);

            for (auto* frame : { p.outputFrame.get(), p.ccChannelFrame.get(), p.libraryFrame.get(), p.mappingsFrame.get() })
            {
                // The frame itself supplies both the title's room and the font chosen for it, so
                // this compares two results that must agree with each other, not a fixed size.
                const auto area = frame->titleArea();
                EXPECT_TRUE (TQFittedFont::fits (frame->titleFont(), frame->title, area.getWidth(), area.getHeight())) << where << frame->title;
            }

            // The reset buttons' font comes from their look, not from the button, so one instance
            // of that look is asked directly for all three buttons. It needs nothing but the
            // button it is handed.
            TQSettingsPanel::SectionFrame::ResetButtonLAF look;

            for (auto* button : { p.panicButton.get(), p.groupResetButton.get(), &p.mappingsFrame->resetButton })
                EXPECT_TRUE (TQFittedFont::fits (look.getCaptionFont (*button), button->getButtonText(), (float) button->getWidth(), (float) button->getHeight()))
                    << where << button->getButtonText();

            const auto caption = p.fontSizeCaptionArea().toFloat();
            EXPECT_TRUE (TQFittedFont::fits (p.fontSizeCaptionFont(), "FONT SIZE", caption.getWidth(), caption.getHeight())) << where;
        }
    }
}

// Complements the tiny page test: here the sections have room, and each control has to stay within
// the frame it belongs to while the font grows. The containment test works on plain getBounds()
// because frames and controls share the page's coordinate space.
TEST_F (PageFixture, PartsStayInsideTheirSectionsAtEverySizeAndFontSize)
{
    auto& p = *page;
    // Only one of the two combos exists, depending on the build kind. The fixture's page is a
    // standalone one, so here it is the audio device combo, and the fallback is never
    // dereferenced.
    juce::Component* output = p.audioDeviceCombo != nullptr ? (juce::Component*) p.audioDeviceCombo.get() : p.pluginMidiOutputCombo.get();
    const std::pair<juce::Component*, std::vector<juce::Component*>> sections[] = {
        { p.outputFrame.get(), { output } },
        { p.ccChannelFrame.get(), { p.ccChannelCombo.get() } },
        { p.deviceFrame.get(), { p.deviceTabs.get(), p.panicButton.get(), p.lockMidiOutputsButton.get() } },
        { p.groupFrame.get(), { p.groupTabs.get(), p.groupResetButton.get() } },
        { p.libraryFrame.get(), { p.libraryPathEditor.get(), p.libraryLocationButton.get() } },
        { p.mappingsFrame.get(), { p.midiMappingsList.get() } },
    };

    // The lock button counts only while it is visible, and the loop below skips hidden parts. With
    // another tab in front its position would go unchecked.
    p.deviceTabs->setCurrentTabIndex (p.getFixedNotesOutputsTabIndex());   // the lock button shows

    // The editor's smallest page (30 % of a small display), a middle one and the worked example.
    for (auto extra : { 0, 10, 20 })
    {
        const ExtraFontHeight fontSize (extra);

        for (auto size : { juce::Point<int> (307, 190), juce::Point<int> (410, 260), juce::Point<int> (820, 560), juce::Point<int> (1000, 750) })
        {
            page->setSize (size.x, size.y);
            relayout (p);

            for (const auto& [frame, parts] : sections)
                for (auto* part : parts)
                    if (part->isVisible() && ! part->getBounds().isEmpty())
                        EXPECT_TRUE (frame->getBounds().contains (part->getBounds()))
                            << "+" << extra << "% at " << size.toString() << ": " << part->getName() << " " << part->getBounds().toString()
                            << " outside its section " << frame->getBounds().toString();

            // These two, and the font size caption after them, belong to no section frame, so the
            // page's own area is the limit they are held to.
            for (auto* part : { (juce::Component*) p.autosaveButton.get(), (juce::Component*) p.fontSizeSelector.get() })
                EXPECT_TRUE (p.getLocalBounds().contains (part->getBounds())) << size.toString();

            EXPECT_TRUE (p.getLocalBounds().contains (p.fontSizeCaptionArea())) << size.toString() << " " << p.fontSizeCaptionArea().toString();
        }
    }
}

// Tests the frame on its own, without a page, in both forms: with a title and reset button, and
// with neither.
TEST_F (PageFixture, SectionFramesHaveTheirTitleBarAndResetButton)
{
    juce::Component parent;
    parent.setSize (1000, 750);
    // Declared after the parent, so they are destroyed first and take themselves out of it. In a
    // frame 400 wide the reset button covers the right-hand 100 px, and its height of 31 is the
    // 31.5 px title bar cut to whole pixels. The frame without a button must not even have a
    // hidden child.
    TQSettingsPanel::SectionFrame with ("Title", true), without ("", false);
    parent.addAndMakeVisible (with);
    parent.addAndMakeVisible (without);
    with.setBounds (0, 0, 400, 200);
    without.setBounds (0, 300, 400, 200);

    EXPECT_EQ (str (with.resetButton.getBounds()), str ({ 300, 0, 100, 31 }));
    EXPECT_TRUE (with.resetButton.isVisible());
    EXPECT_EQ (without.getNumChildComponents(), 0);

    for (auto* frame : { &with, &without })
    {
        // Colours are compared exactly, so the sample points have to hit flat areas. Row 31 would
        // not do: the bar's edge at 31.5 px covers half of it, which mixes the two colours. Rows 5
        // and 40 lie clearly on either side.
        auto image = frame->createComponentSnapshot (frame->getLocalBounds(), false);
        EXPECT_EQ (image.getPixelAt (40, 5).getARGB(), 0xff343548u);     // the title bar
        EXPECT_EQ (image.getPixelAt (40, 100).getARGB(), 0xff1c1c26u);   // the body
        EXPECT_EQ (image.getPixelAt (40, 40).getARGB(), 0xff1c1c26u);    // below the bar (31.5 px)
    }

    // A captioned reset button draws the standard button body under its caption.
    ASSERT_EQ (with.resetButton.getButtonText(), "Reset");
    {
        auto body = with.resetButton.createComponentSnapshot (with.resetButton.getLocalBounds(), false);
        EXPECT_TRUE (body.getPixelAt (4, body.getHeight() / 2).isOpaque());
    }

    // The reset look's text is bright only while the button is held down.
    TQSettingsPanel::SectionFrame::ResetButtonLAF look;
    // A caption of eight wide letters makes sure some pixels are covered completely by the text.
    // With thin or few letters, each pixel might be a blended edge.
    juce::TextButton b ("RRRRRRRR");
    b.setSize (100, 40);

    for (auto down : { false, true })
    {
        juce::Image image (juce::Image::ARGB, 100, 40, true);
        juce::Graphics g (image);
        // The mouse-over flag is true in both rounds, so the colour can only differ because of the
        // down flag. Hovering alone must keep the dim text.
        look.drawButtonText (g, b, true, down);
        // Ends up with the last fully opaque pixel found. That is enough, because on a cleared
        // image a pixel at alpha 255 carries the text colour itself, while blended edges stay
        // below it. If no text is drawn the value stays 0 and the check fails.
        juce::uint32 brightest = 0;

        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 100; ++x)
                if (image.getPixelAt (x, y).getAlpha() == 255)
                    brightest = image.getPixelAt (x, y).getARGB();

        EXPECT_EQ (brightest, down ? 0xffebebebu : 0xff9398b7u);
    }
}

// The page clears the captions of three frames' reset buttons; those buttons must leave the
// title bar (and the tab captions that reach under them) as they are.
TEST_F (PageFixture, BlankResetButtonsDrawNothing)
{
    auto& p = *page;
    p.resized();

    for (auto* frame : { p.deviceFrame.get(), p.groupFrame.get(), p.libraryFrame.get() })
    {
        auto& button = frame->resetButton;
        // Both conditions guard the count below. A button with a caption would rightly draw
        // something, and one without a size would give an empty image in which zero drawn pixels
        // prove nothing.
        ASSERT_TRUE (button.getButtonText().isEmpty()) << frame->title;
        ASSERT_FALSE (button.getBounds().isEmpty()) << frame->title;

        for (auto over : { false, true })
        {
            // The hover state is set by hand since no mouse is involved. It is tested too because
            // a look commonly adds a highlight there, which would show as a patch on the title
            // bar.
            button.setState (over ? juce::Button::buttonOver : juce::Button::buttonNormal);
            const auto image = button.createComponentSnapshot (button.getLocalBounds(), false);
            int drawn = 0;

            for (int y = 0; y < image.getHeight(); ++y)
                for (int x = 0; x < image.getWidth(); ++x)
                    drawn += image.getPixelAt (x, y).getAlpha() != 0 ? 1 : 0;

            EXPECT_EQ (drawn, 0) << frame->title << (over ? " (mouse over)" : "");
        }

        // In the frame the button's area is the plain title bar.
        button.setState (juce::Button::buttonNormal);
        // Now the frame and the button are painted together. One point near the button's left edge
        // and one in its centre must both have the bar's colour, so neither a body nor a caption
        // may lie over it.
        const auto image = frame->createComponentSnapshot (frame->getLocalBounds(), false);
        const auto b = button.getBounds();
        EXPECT_EQ (image.getPixelAt (b.getX() + 4, b.getCentreY()).getARGB(), 0xff343548u) << frame->title;
        EXPECT_EQ (image.getPixelAt (b.getCentreX(), b.getCentreY()).getARGB(), 0xff343548u) << frame->title;
    }
}

// 16.5 % of 1000 is 165, which leaves a bar of 835 that still starts at 0. The cut is set before
// setBounds because the layout that reads it runs on the size change.
TEST (SettingsTabComponent, TheCutShortensTheTabBarFromItsRightEnd)
{
    TQTabComponent tabs;
    tabs.addTab ("A", juce::Colours::transparentBlack, nullptr, false);
    tabs.addTab ("B", juce::Colours::transparentBlack, nullptr, false);
    tabs.tabBarCutPercent = 16.5f;
    tabs.setBounds (0, 0, 1000, 300);
    EXPECT_EQ (tabs.getTabbedButtonBar().getX(), 0);
    EXPECT_EQ (tabs.getTabbedButtonBar().getWidth(), 835);

    // The handler is attached after the tabs were added, since adding the first tab already
    // selects it. The value is checked straight after the switch, so the callback has to come
    // during setCurrentTabIndex and not through a later message.
    int changedTo = -1;
    tabs.onTabChanged = [&] (int i) { changedTo = i; };
    tabs.setCurrentTabIndex (1);
    EXPECT_EQ (changedTo, 1);
}

TEST_F (PageFixture, TheStandaloneAndThePluginPagesDiffer)
{
    EXPECT_EQ (page->outputFrame->title, "Audio Device");
    EXPECT_EQ (page->deviceTabs->getTabNames().joinIntoString ("|"),
               "MIDI Inputs|Fixed Notes Inputs|MIDI Outputs|Fixed Notes Outputs|MIDI Import");
    EXPECT_EQ (page->deviceTabs->getTabbedButtonBar().getTabButton (4)->getTooltip(), juce::String (TQTooltips::midiImportMappingTooltip));
    EXPECT_NE (page->audioDeviceCombo, nullptr);
    EXPECT_EQ (page->pluginMidiOutputCombo, nullptr);

    // While this object lives the build counts as a plugin. The fixture's page was constructed
    // before it and keeps its standalone form, whereas the next one, given the same manager and
    // gradient, comes out different. It is declared before that page so that it also outlives it.
    AsPlugin asPlugin;
    TQSettingsPanel plugin (manager, gradient);
    plugin.setSize (1000, 750);
    EXPECT_EQ (plugin.outputFrame->title, "Plugin MIDI Output");
    EXPECT_EQ (plugin.deviceTabs->getTabNames().joinIntoString ("|"), "Fixed Notes Inputs|MIDI Outputs|Fixed Notes Outputs|MIDI Import");
    EXPECT_EQ (plugin.midiInputsList, nullptr);
    EXPECT_EQ (plugin.audioDeviceCombo, nullptr);
    ASSERT_NE (plugin.pluginMidiOutputCombo, nullptr);
    EXPECT_EQ (plugin.pluginMidiOutputCombo->getText(), "All");
    EXPECT_FALSE (plugin.pluginMidiOutputCombo->isEnabled());

    // Without the MIDI Inputs tab the indices move down by one: the lock button shows on tab 2
    // here, and tab 3 is MIDI Import, where it must hide again.
    plugin.deviceTabs->setCurrentTabIndex (2);
    EXPECT_TRUE (plugin.lockMidiOutputsButton->isVisible());
    EXPECT_EQ (str (plugin.deviceTabs->getBounds()), str ({ 35, 123, 454, 254 }));
    plugin.deviceTabs->setCurrentTabIndex (3);
    EXPECT_FALSE (plugin.lockMidiOutputsButton->isVisible());
}

//==============================================================================
TEST_F (PageFixture, AutosaveIsWrittenToTheSettingsFileAndReadBack)
{
    auto& settings = TQSettingsPanel::settings();
    const auto before = settings.autosaveRemix.load();

    // Two clicks, first to the opposite value and then back, so both directions are written and
    // the settings file ends with the value it began with.
    for (auto expected : { ! before, before })
    {
        page->autosaveButton->triggerClick();
        settleUntil ([&] { return (settings.autosaveRemix.load()) == (expected); });
        EXPECT_EQ (settings.autosaveRemix.load(), expected);

        // A second settings object built from the same file sees only what was written to disk. It
        // would still hold the old value if the click had changed nothing but the one in memory.
        TQSettings reread (settings.settingsFile);
        EXPECT_EQ (reread.autosaveRemix.load(), expected);
    }
}

TEST_F (PageFixture, TheLearnChannelComboStoresItsChannel)
{
    auto& midi = manager.getMidiManager();
    auto& combo = *page->ccChannelCombo;

    struct Row { int index; std::uint8_t expected; };

    // The item index is the channel, with 0 for OMNI and 16 as the last. Choosing index 5 twice
    // shows that a repeated choice leaves the channel alone. The synchronous notification makes
    // the handler run before the check.
    for (auto r : { Row { 5, 5 }, Row { 5, 5 }, Row { 0, 0 }, Row { 16, 16 } })
    {
        combo.setSelectedItemIndex (r.index, juce::sendNotificationSync);
        EXPECT_EQ (midi.getLearnChannel(), r.expected);
    }

    EXPECT_EQ (combo.getItemText (0), "OMNI");
}

// A controller number may belong to one slot only. Giving it to a second slot takes it from the
// first, and each edit is saved to the mapping file.
TEST_F (PageFixture, MappingCombosMoveANumberBetweenSlotsAndRewriteTheFile)
{
    auto& learn = manager.getMidiLearnManager();
    learn.removeAllMappings();
    auto* first = row<TQSettingsPanel::MidiMappingsListItem> (*page->midiMappingsList, 0);
    auto* second = row<TQSettingsPanel::MidiMappingsListItem> (*page->midiMappingsList, 1);
    ASSERT_NE (first, nullptr);
    ASSERT_NE (second, nullptr);
    EXPECT_EQ (first->controllerCombo.getComponentID(), "CC0");
    EXPECT_EQ (first->controllerCombo.getText(), "-");

    const auto file = TQMidiLearnManager::defaultMappingFile();
    // Deleting the file first makes its existence afterwards proof of a write; a file left from an
    // earlier run would pass otherwise. The same is done again before the reset.
    file.deleteFile();

    // Item 0 is "-", so item n stands for controller n - 1, and item 11 is CC10.
    first->controllerCombo.setSelectedItemIndex (11, juce::sendNotificationSync);   // CC10
    EXPECT_EQ (learn.getMapping (0).controller, 10);
    EXPECT_TRUE (file.existsAsFile());

    second->controllerCombo.setSelectedItemIndex (11, juce::sendNotificationSync);
    EXPECT_EQ (learn.getMapping (1).controller, 10);
    EXPECT_EQ (learn.getMapping (0).controller, TQMidiMapping::noController);

    // The model has changed at once, but the first row shows it only after a refresh by the
    // message loop, since the edit was made in another row's combo.
    settleUntil ([&] { return (first->controllerCombo.getText()) == ("-"); });
    EXPECT_EQ (first->controllerCombo.getText(), "-");
    EXPECT_EQ (second->controllerCombo.getText(), "CC10");

    second->controllerCombo.setSelectedItemIndex (0, juce::sendNotificationSync);
    EXPECT_EQ (learn.getMapping (1).controller, TQMidiMapping::noController);

    // Reset turns every slot, key slots too, into an unbound controller slot.
    learn.setMappingKind (3, false);
    // setMappingComponent takes no slot and works on the selected one, so the selection has to
    // come first. As slot 3 was just switched to keys, the 40 is stored as a note. A reset that
    // only cleared controllers would leave this slot unequal to a default mapping.
    learn.setSelectedSlot (3);
    learn.setMappingComponent (40);
    file.deleteFile();
    page->mappingsFrame->resetButton.triggerClick();
    runMessageLoopFor (20);

    for (int s = 0; s < 119; ++s)
        EXPECT_EQ (learn.getMapping (s), TQMidiMapping {}) << s;

    EXPECT_TRUE (file.existsAsFile());
}

TEST_F (PageFixture, MappingComboDashClearsOnlyTheNumberOfTheSlotsKind)
{
    auto& learn = manager.getMidiLearnManager();
    learn.removeAllMappings();

    struct Heard : TQMidiLearnManager::Listener
    {
        std::vector<std::pair<int, int>> assigned;
        std::vector<int> removed;
        void mappingAssigned (std::uint8_t number, std::uint8_t slot) override   { assigned.push_back ({ number, slot }); }
        void mappingRemoved (std::uint8_t slot) override                         { removed.push_back (slot); }
    };

    // Slot 2 holds both a controller and a note; "-" in each kind's combo clears that kind only.
    for (const bool controller : { true, false })
    {
        // The kind in force decides where setMappingComponent puts its number: 40 goes in as the
        // note while the kind is key, 10 as the controller after the switch. The last
        // setMappingKind picks the combo under test and leaves both numbers stored.
        learn.setSelectedSlot (2);
        learn.setMappingKind (2, false);
        learn.setMappingComponent (40);
        learn.setMappingKind (2, true);
        learn.setMappingComponent (10);
        learn.setMappingKind (2, controller);
        // Selects some other slot, so the check for slot 2 further down proves that using the
        // combo selected it.
        learn.setSelectedSlot (0);
        page->midiMappingsList->updateContent();
        runMessageLoopFor (20);

        auto* item = row<TQSettingsPanel::MidiMappingsListItem> (*page->midiMappingsList, 2);
        ASSERT_NE (item, nullptr);
        auto& combo = controller ? item->controllerCombo : item->noteCombo;
        // Choosing the item that is already selected sends no change, so a combo that stood on "-"
        // would make the rest of the round meaningless.
        ASSERT_NE (combo.getSelectedItemIndex(), 0);

        // The listener is attached only around the one selection, which keeps the calls of the
        // preparation above out of the lists.
        Heard heard;
        learn.addListener (&heard);
        combo.setSelectedItemIndex (0, juce::sendNotificationSync);
        learn.removeListener (&heard);

        const auto m = learn.getMapping (2);
        // In the first round the controller is cleared and the note stays 40; in the second the
        // note is cleared and the controller stays 10. Listeners hear a single assignment of 255
        // to slot 2 and no removal, because the slot keeps its other number.
        EXPECT_EQ (m.controller, controller ? TQMidiMapping::noController : 10) << controller;
        EXPECT_EQ (m.note, controller ? 40 : TQMidiMapping::noNote) << controller;
        EXPECT_EQ (m.isController, controller);
        EXPECT_EQ (learn.getSelectedSlot(), 2);
        ASSERT_EQ (heard.assigned.size(), 1u) << controller;
        EXPECT_EQ (heard.assigned[0], (std::pair<int, int> { 255, 2 }));
        EXPECT_TRUE (heard.removed.empty()) << controller;
    }
}

TEST_F (PageFixture, MappingRowsShowTheirSwitchesByAction)
{
    // A list box builds components only for the rows it can show. At 37 px a row, 119 * 37 = 4403
    // px makes room for all slots at once, so none of the lookups below returns null for being out
    // of view.
    page->midiMappingsList->setSize (442, 119 * 37);
    page->midiMappingsList->updateContent();

    for (int s = 0; s < 119; ++s)
    {
        auto* item = row<TQSettingsPanel::MidiMappingsListItem> (*page->midiMappingsList, s);
        ASSERT_NE (item, nullptr) << s;
        const juce::String name (TQMidiLearn::midiLearnActions[(size_t) s].name);
        EXPECT_EQ (item->label.getText(), name);

        // The expected switches are derived from the action's name. The trailing spaces in the
        // searched words matter: they match the numbered per-track actions and leave out names
        // that merely begin the same way.
        const bool mode = name.contains ("Track Solo ") || name.contains ("Track Mute ") || name.contains ("Lock Track ")
                       || name.contains ("Filter Active");
        const bool kind = ! (name.contains ("Volume Track ") || name.contains ("Shuffle") || name.contains ("Volume Master ")
                             || name.contains ("Start Sample") || name.contains ("End Sample"));
        EXPECT_EQ (item->modeSwitch.isVisible(), mode) << name;
        EXPECT_EQ (item->kindSwitch.isVisible(), kind) << name;
    }

    // A key slot of an action without the kind switch still shows its controller.
    auto& learn = manager.getMidiLearnManager();
    // The loop does not stop at the first match, so this ends as the last of the track volume
    // slots; which one it is makes no difference. It stays -1 if none is found, and the check
    // after the loop stops the test before it is used as an index.
    int volumeSlot = -1;

    for (int s = 0; s < 119; ++s)
        if (juce::String (TQMidiLearn::midiLearnActions[(size_t) s].name).contains ("Volume Track "))
            volumeSlot = s;

    ASSERT_GE (volumeSlot, 0);
    learn.setMappingKind ((std::uint8_t) volumeSlot, false);
    auto* volume = row<TQSettingsPanel::MidiMappingsListItem> (*page->midiMappingsList, volumeSlot);
    EXPECT_TRUE (volume->controllerCombo.isVisible());
    EXPECT_FALSE (volume->noteCombo.isVisible());
    learn.setMappingKind ((std::uint8_t) volumeSlot, true);
}

TEST_F (PageFixture, GroupResetClearsOnlyTheVisibleGroups)
{
    // Both kinds of group are set on all tracks before each round. With the linear tab in front
    // the reset switches linear groups off and leaves choke group 2; with the choke tab in front
    // it sets the choke group to 0 and leaves the linear groups on. That is why the expected
    // linear state equals chokeTab.
    for (auto chokeTab : { false, true })
    {
        for (auto& t : manager.getTracks())
        {
            t->setLinearGroupActive (true);
            t->setChokeGroup (2);
        }

        page->groupTabs->setCurrentTabIndex (chokeTab ? 1 : 0);
        page->groupResetButton->triggerClick();
        runMessageLoopFor (20);

        for (auto& t : manager.getTracks())
        {
            EXPECT_EQ (t->getSettings().isLinearGroupActive(), chokeTab);
            EXPECT_EQ (t->getSettings().getChokeGroup(), chokeTab ? 0 : 2);
        }
    }
}

TEST_F (PageFixture, GroupRowsEditTheTracksThroughTheirSetters)
{
    // Hearing the change as well as reading it back shows that the row went through the track's
    // setter, not straight into its settings.
    struct Heard : TQTrack::Listener
    {
        int choke = -1;
        void chokeGroupChanged (std::uint8_t, std::uint8_t g) override   { choke = g; }
    } heard;

    auto& track = *manager.getTrack (2);
    track.addListener (&heard);

    auto* choke = row<TQSettingsPanel::ChokeGroupListItem> (*page->chokeGroupList, 2);
    ASSERT_NE (choke, nullptr);
    EXPECT_EQ (choke->label.getText(), "Track 3");

    // Combo ids are one above the group, because id 0 means no selection in a combo box: id 4 is
    // group 3 and id 1 is no group. The order of the pairs makes the choice a real change both
    // times.
    for (auto [id, expected] : { std::pair<int, int> { 4, 3 }, { 1, 0 } })
    {
        choke->combo.setSelectedId (id, juce::sendNotificationSync);
        EXPECT_EQ (track.getSettings().getChokeGroup(), expected);
        EXPECT_EQ (heard.choke, expected);
    }

    auto* linear = row<TQSettingsPanel::LinearGroupListItem> (*page->linearGroupList, 2);
    ASSERT_NE (linear, nullptr);
    const auto before = track.getSettings().isLinearGroupActive();
    clickToggle (linear->toggle);
    EXPECT_EQ (track.getSettings().isLinearGroupActive(), ! before);
    track.removeListener (&heard);
}

// A fixed note replaces the pitch of the steps only while its toggle is on, and locked steps are
// left out. Pitch 50 in all steps against a fixed value of 64 makes it plain which steps were
// written.
TEST_F (PageFixture, FixedNoteRowsWriteTheNoteIntoUnlockedSteps)
{
    auto& track = *manager.getTrack (0);
    auto* item = row<TQSettingsPanel::FixedNotesOutputListItem> (*page->fixedNotesOutputList, 0);
    ASSERT_NE (item, nullptr);
    EXPECT_EQ (item->trackLabel.getText(), "Track 1");

    for (std::uint8_t s = 0; s < 32; ++s)
        track.setStepPitch (s, 50);
    track.setStepLock (5, true);

    item->stepper.slider.setValue (64.0, juce::sendNotificationSync);   // off: stored, no step changes
    EXPECT_EQ (track.getDice().getFixedValue (TQSequencerMode::pitch), 64);
    EXPECT_EQ (track.getStep (0).pitch, 50);

    // Brings the toggle to off whatever state the track started in, so the next click is certain
    // to switch it on.
    if (item->toggle.getToggleState())
        clickToggle (item->toggle);

    clickToggle (item->toggle);
    EXPECT_TRUE (track.getDice().isFixedValueActive (TQSequencerMode::pitch));
    EXPECT_EQ (track.getStep (0).pitch, 64);
    EXPECT_EQ (track.getStep (5).pitch, 50);   // locked step keeps its pitch

    // The refreshed row shows the active look.
    item = row<TQSettingsPanel::FixedNotesOutputListItem> (*page->fixedNotesOutputList, 0);
    // The row is fetched again because its look is set when the list refreshes it. The name check
    // fixes the octave count: 64 is 5 * 12 + 4, the fifth note of an octave numbered 5 - 2, hence
    // E3, with 60 as C3.
    EXPECT_TRUE (item->activeLook);
    EXPECT_EQ (item->stepper.slider.getTextFromValue (64.0), "E3");

    // While the toggle is on, a step of the arrow goes on into the unlocked steps, 64 to 65.
    // Switching off afterwards keeps the 65; the earlier pitch of 50 does not come back.
    item->stepper.rightArrow.triggerClick();
    settleUntil ([&] { return (track.getStep (0).pitch) == (65); });
    EXPECT_EQ (track.getStep (0).pitch, 65);

    clickToggle (item->toggle);
    EXPECT_EQ (track.getStep (0).pitch, 65);
    track.setStepLock (5, false);
}

TEST_F (PageFixture, ImportNoteSteppersStopAtTheirLimits)
{
    auto& midi = manager.getMidiManager();
    auto* item = row<TQSettingsPanel::MidiImportListItem> (*page->midiImportList, 1);
    ASSERT_NE (item, nullptr);
    EXPECT_EQ (item->trackLabel.getText(), "Track 2");
    EXPECT_EQ (item->stepper.slider.getTextFromValue (25.0), "C#0");

    struct Heard : TQMidiManager::Listener
    {
        int calls = 0;
        void midiImportNoteChanged (std::uint8_t, std::uint8_t) override   { ++calls; }
    } heard;
    midi.addListener (&heard);

    struct Row { double start; int direction; int expected; int calls; };

    // The starts lie one short of a limit and on it, at both ends. From 126 the arrow reaches 127
    // with one notification; from 127 it stays there with none, so a blocked step must not be
    // reported as a change.
    for (auto r : { Row { 126, 1, 127, 1 }, Row { 127, 1, 127, 0 }, Row { 1, -1, 0, 1 }, Row { 0, -1, 0, 0 } })
    {
        midi.setMidiImportNotes (1, (std::uint8_t) r.start);
        runMessageLoopFor (20);
        // Setting the start note may notify the listener itself. The count is cleared after the
        // message loop has run, which leaves just the arrow's effect to be counted.
        heard.calls = 0;
        item = row<TQSettingsPanel::MidiImportListItem> (*page->midiImportList, 1);
        (r.direction > 0 ? item->stepper.rightArrow : item->stepper.leftArrow).triggerClick();
        settleUntil ([&] { return (midi.getMidiImportNotes()[1]) == (r.expected); });
        EXPECT_EQ (midi.getMidiImportNotes()[1], r.expected) << r.start;
        EXPECT_EQ (heard.calls, r.calls) << r.start;
    }

    midi.removeListener (&heard);
    midi.setMidiImportNotes (1, 25);
}

TEST_F (PageFixture, PerformanceRowsSetTheirZone)
{
    auto& midi = manager.getMidiManager();
    auto* item = row<TQSettingsPanel::PerformanceListItem> (*page->performanceList, 2);
    ASSERT_NE (item, nullptr);
    EXPECT_EQ (item->rootCombo.getText(), "C3");
    EXPECT_EQ (item->channelCombo.getText(), "OMNI");

    // Channel item 7 is channel 7, since item 0 is OMNI. The root combo stores its item index as
    // the octave, and octave 5 is the one shown as C3.
    item->channelCombo.setSelectedItemIndex (7, juce::sendNotificationSync);
    item->rootCombo.setSelectedItemIndex (2, juce::sendNotificationSync);
    EXPECT_EQ (midi.getPerformanceRow (2).channel, 7);
    EXPECT_EQ (midi.getPerformanceRow (2).octave, 2);

    // A loaded MIDI state reaches every list that shows it.
    midi.setPerformanceRowChannel (2, 0);
    midi.setPerformanceRowOctave (2, 5);
    page->midiStateLoaded();
    item = row<TQSettingsPanel::PerformanceListItem> (*page->performanceList, 2);
    EXPECT_EQ (item->channelCombo.getText(), "OMNI");
    EXPECT_EQ (item->rootCombo.getText(), "C3");
}

TEST_F (PageFixture, DeviceListsShowWhatTheMachineOffers)
{
    auto& midi = manager.getMidiManager();
    EXPECT_EQ (page->midiInputsModel->getNumRows(), midi.getAvailableInputs().size());

    auto* out = row<TQSettingsPanel::MidiOutputsListItem> (*page->midiOutputsList, 0);
    ASSERT_NE (out, nullptr);
    EXPECT_EQ (out->label.getText(), "T 1");
    EXPECT_EQ (out->deviceCombo.getComponentID(), "OD0");
    EXPECT_EQ (out->channelCombo.getComponentID(), "OC0");
    // There is one item more than there are devices, for "-" at the top with id 1. The first real
    // device therefore has id 2.
    EXPECT_EQ (out->deviceCombo.getNumItems(), midi.getAvailableOutputs().size() + 1);
    EXPECT_EQ (out->deviceCombo.getText(), "-");
    EXPECT_EQ (out->channelCombo.getText(), "Ch. 1");

    // Channel ids are the channel numbers themselves, starting at 1, so no offset is applied.
    out->channelCombo.setSelectedId (9, juce::sendNotificationSync);
    EXPECT_EQ (midi.getTrackOutputChannel (0), 9);
    out->deviceCombo.setSelectedId (1, juce::sendNotificationSync);   // "-": no device, nothing opened
    EXPECT_FALSE (midi.isTrackOutputOpen (0));

    // The audio device list over a real device manager: one heading per device type and no
    // selection when no device is open.
    struct Host : TQStandaloneHost
    {
        juce::AudioDeviceManager devices;
        juce::StringArray switched;
        juce::AudioDeviceManager& getDeviceManager() noexcept override   { return devices; }
        void setMidiInputEnabled (const juce::String& id, bool) override  { switched.add (id); }
    } host;

    // The page reaches devices through its holder and deviceManager pointers, which are still
    // unset here. The refresh must accept that and leave the combo and the list of type names
    // empty.
    page->refreshAudioDeviceList();   // without a host: nothing
    EXPECT_EQ (page->audioDeviceCombo->getNumItems(), 0);
    EXPECT_TRUE (page->deviceTypeNames.isEmpty());

    // An empty list is shown empty: neither the box nor the MIDI input list has a text of its own.
    EXPECT_EQ (page->audioDeviceCombo->getText(), "");
    EXPECT_EQ (page->audioDeviceCombo->getTextWhenNothingSelected(), "");
    EXPECT_EQ (page->audioDeviceCombo->getTextWhenNoChoicesAvailable(), "");
    {
        auto& midi = manager.getMidiManager();
        const auto savedInputs = midi.getAvailableInputs();
        const auto savedOutputs = midi.getAvailableOutputs();
        // Takes away all inputs but keeps the outputs. The list is then given a size of its own,
        // since an image without pixels would count zero drawn ones whatever the list did.
        midi.updateDeviceLists ({}, savedOutputs);

        auto& inputs = *page->midiInputsList;
        inputs.updateContent();
        inputs.setSize (300, 200);
        const auto image = inputs.createComponentSnapshot (inputs.getLocalBounds(), false);
        int inked = 0;

        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                inked += image.getPixelAt (x, y).getAlpha() > 0 ? 1 : 0;

        EXPECT_EQ (inked, 0);
        midi.updateDeviceLists (savedInputs, savedOutputs);
        inputs.updateContent();
    }

    // The page keeps plain pointers to an object on this test's stack and lives on until TearDown.
    // Both must be cleared at the end of the test, or the page would be left pointing at a host
    // that is gone.
    page->holder = &host;
    page->deviceManager = &host.devices;
    page->refreshAudioDeviceList();
    juce::StringArray types;
    for (auto* t : host.devices.getAvailableDeviceTypes())
        types.add (t->getTypeName());
    EXPECT_EQ (page->deviceTypeNames, types);
    EXPECT_TRUE (types.contains ("ALSA"));

    // Whether a device is open depends on the machine, so the selection is checked only when there
    // is none. The expectation of an ALSA type above ties this test to Linux.
    if (host.devices.getCurrentAudioDevice() == nullptr)
        EXPECT_EQ (page->audioDeviceCombo->getSelectedId(), 0);

    page->holder = nullptr;
    page->deviceManager = nullptr;
}

TEST_F (PageFixture, TheLockButtonFollowsTheManager)
{
    page->deviceTabs->setCurrentTabIndex (3);
    auto& lock = *page->lockMidiOutputsButton;
    EXPECT_EQ (lock.getButtonText(), "Lock MIDI Outputs");

    lock.triggerClick();
    settleUntil ([&] { return manager.getLockMidiOutputNotes(); });
    EXPECT_TRUE (manager.getLockMidiOutputNotes());

    // The other direction: a change made in the manager has to reach the button, which is told
    // through the message loop and not in the setter's own call.
    manager.setLockMidiOutputNotes (false);
    settleUntil ([&] { return ! (lock.getToggleState()); });
    EXPECT_FALSE (lock.getToggleState());
}

TEST_F (PageFixture, PanicAsksForAllNotesOff)
{
    auto& midi = manager.getMidiManager();
    juce::MidiBuffer hostOut;
    midi.serveAllNotesOff (hostOut, 64);   // a request of the set-up's own is served first
    ASSERT_FALSE (midi.isAllNotesOffRequested());
    // The button only raises a request. The notes are ended when serveAllNotesOff is called with a
    // buffer, as is done below so that no request stays pending.
    page->panicButton->triggerClick();
    settleUntil ([&] { return midi.isAllNotesOffRequested(); });
    EXPECT_TRUE (midi.isAllNotesOffRequested());
    midi.serveAllNotesOff (hostOut, 64);
}

// The page decides by the chosen folder's last name alone. A folder that already bears the
// library's name is used as it is; any other gets a child of that name, including one that merely
// lies somewhere inside such a folder.
TEST_F (PageFixture, TheLibraryFolderChoiceUsesTheFoldersOwnName)
{
    auto& popups = processor.getEditorState().getPopupController();
    const auto temp = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("library-choice")
                                                                               .getNonexistentSibling();
    const auto named = temp.getChildFile ("Tactera 4");
    const auto other = temp.getChildFile ("Elsewhere");
    // A folder whose path holds "Tactera 4" but is itself named otherwise gets the child.
    const auto inside = temp.getChildFile ("Tactera 4/Sub");

    for (auto& f : { named, other, inside })
        ASSERT_TRUE (f.createDirectory());

    struct Row { juce::File chosen; juce::File expected; };

    for (auto& r : { Row { named, named }, Row { other, other.getChildFile ("Tactera 4") },
                     Row { inside, inside.getChildFile ("Tactera 4") } })
    {
        // The count before the call is also the index of the message the call adds.
        const auto shown = popups.getMessages().size();
        page->useLibraryFolder (juce::URL (r.chosen));
        ASSERT_EQ (popups.getMessages().size(), shown + 1);
        const auto& message = popups.getMessages().getReference (shown);
        EXPECT_EQ (message.type, TQPopupType::confirmLibraryTransfer);
        // The line break belongs to the comparison: it makes the whole last line equal the path. A
        // longer path with the same ending would not pass.
        EXPECT_TRUE (message.text.endsWith ("\n" + r.expected.getFullPathName())) << message.text;
        // Answering no keeps the transfer from starting and removes the popup, so the next round
        // begins with a clean list.
        popups.removePopupMessage (TQPopupType::confirmLibraryTransfer, TQPopups::resultNo);
    }

    // Cancelled: nothing; not a local folder that exists: the location popup.
    const auto shown = popups.getMessages().size();
    page->useLibraryFolder (juce::URL());
    EXPECT_EQ (popups.getMessages().size(), shown);

    page->useLibraryFolder (juce::URL (temp.getChildFile ("missing")));
    ASSERT_EQ (popups.getMessages().size(), shown + 1);
    EXPECT_EQ (popups.getMessages().getLast().type, TQPopupType::libraryLocationFailed);
    popups.removePopupMessage (TQPopupType::libraryLocationFailed, 0);

    // After three refusals, a cancel and a missing folder, the page must still show the library
    // root in use.
    EXPECT_EQ (page->libraryPathEditor->getText(), TQPaths::instance().getLibraryRoot().getFullPathName());
    temp.deleteRecursively();
}

TEST_F (PageFixture, TheLibraryCallbackEndsWithThePage)
{
    auto& samples = manager.getSampleManager();
    ASSERT_TRUE (samples.onLibraryPathChanged != nullptr);
    // Writes a wrong text without telling listeners, so that only the callback can put the real
    // path back.
    page->libraryPathEditor->setText ("x", false);
    samples.onLibraryPathChanged();
    EXPECT_EQ (page->libraryPathEditor->getText(), TQPaths::instance().getLibraryRoot().getFullPathName());

    // The callback belongs to the page but is stored in the sample manager, which lives longer.
    // The page therefore has to clear it on its way out, or the next change of the path would call
    // into a destroyed page.
    page.reset();
    EXPECT_TRUE (samples.onLibraryPathChanged == nullptr);
}

//==============================================================================
TEST (SettingsInTheEditor, EveryOverlayOpensAndClosesInBothBuilds)
{
    for (auto plugin : { false, true })
    {
        // Filled in the plugin round only, and declared before the processor and editor so that
        // the build kind holds until both are gone.
        std::unique_ptr<AsPlugin> asPlugin;

        if (plugin)
            asPlugin = std::make_unique<AsPlugin>();

        TQProcessor processor (plugin);
        std::unique_ptr<TQEditor> editor (dynamic_cast<TQEditor*> (processor.createEditor()));
        editor->setSize (1024, 768);
        auto& page = editor->getSettingsPage();

        page.deviceTabs->setCurrentTabIndex (page.getFixedNotesOutputsTabIndex());
        // Hides the button behind the page's back. If opening the overlay did not lay the page out
        // again, the button would still be missing at the check below.
        page.lockMidiOutputsButton->setVisible (false);

        // Each overlay is opened while the one before is still open, so this also covers replacing
        // one with another. Settings comes first and last: the second time it has to return after
        // others were shown, and it stays open for the checks that follow.
        for (auto overlay : { TQOverlay::settings, TQOverlay::info, TQOverlay::library, TQOverlay::midiMapping,
                              TQOverlay::exportPanel, TQOverlay::stylePicker, TQOverlay::settings })
        {
            editor->toggleOverlay (overlay);
            settleUntil ([&] { return (editor->getOpenOverlay()) == (overlay); });
            EXPECT_EQ (editor->getOpenOverlay(), overlay);
        }

        // Opening the page brought the lock button back with the tab that shows it.
        EXPECT_EQ (str (page.getBounds()), str ({ 1, 40, 1022, 727 }));
        EXPECT_TRUE (page.lockMidiOutputsButton->isVisible());
        EXPECT_EQ (page.outputFrame->title, plugin ? "Plugin MIDI Output" : "Audio Device");

        // Toggling the overlay that is open closes it, and here without waiting for the message
        // loop. The editor is then deleted before its processor, as the plugin framework requires.
        editor->toggleOverlay (TQOverlay::settings);
        EXPECT_EQ (editor->getOpenOverlay(), TQOverlay::none);
        editor.reset();
        runMessageLoopFor (20);
    }
}

TEST_F (PageFixture, MidiSettingsComeBackThroughTheHostStateAndReachTheLists)
{
    page->ccChannelCombo->setSelectedItemIndex (7, juce::sendNotificationSync);
    auto* import = row<TQSettingsPanel::MidiImportListItem> (*page->midiImportList, 4);
    ASSERT_NE (import, nullptr);
    import->stepper.slider.setValue (40.0, juce::sendNotificationSync);
    auto* zone = row<TQSettingsPanel::PerformanceListItem> (*page->performanceList, 1);
    zone->channelCombo.setSelectedItemIndex (3, juce::sendNotificationSync);
    runMessageLoopFor (20);

    juce::MemoryBlock state;
    processor.getStateInformation (state);

    // The second page exists before the state is loaded, with its combos showing the defaults. The
    // values can reach it only if loading tells the page, which is why the test waits for the
    // combo to change.
    TQProcessor other { false };
    TQSettingsPanel otherPage (other.getManager(), gradient);
    otherPage.setSize (1000, 750);
    other.setStateInformation (state.getData(), (int) state.getSize());
    settleUntil ([&] { return (otherPage.ccChannelCombo->getSelectedItemIndex()) == (7); });

    EXPECT_EQ (otherPage.ccChannelCombo->getSelectedItemIndex(), 7);
    // The fixture's row() searches the tabs of its own page, so for this page the tab is selected
    // by hand and the row taken from the list directly. Note 40 is 3 * 12 + 4, shown as E1.
    otherPage.deviceTabs->setCurrentTabIndex (4);
    auto* otherImport = dynamic_cast<TQSettingsPanel::MidiImportListItem*> (otherPage.midiImportList->getComponentForRowNumber (4));
    ASSERT_NE (otherImport, nullptr);
    EXPECT_EQ (otherImport->stepper.slider.getValue(), 40.0);
    EXPECT_EQ (otherImport->stepper.slider.getTextFromValue (40.0), "E1");
    otherPage.deviceTabs->setCurrentTabIndex (1);
    auto* otherZone = dynamic_cast<TQSettingsPanel::PerformanceListItem*> (otherPage.performanceList->getComponentForRowNumber (1));
    ASSERT_NE (otherZone, nullptr);
    EXPECT_EQ (otherZone->channelCombo.getText(), "3");
}

namespace
{
/** An audio device type of the test's own: devices that open without hardware and play nothing. */
struct SilentDevice : juce::AudioIODevice
{
    explicit SilentDevice (const juce::String& name) : juce::AudioIODevice (name, "Silent Type") {}
    juce::StringArray getOutputChannelNames() override          { return { "L", "R" }; }
    juce::StringArray getInputChannelNames() override           { return {}; }
    juce::Array<double> getAvailableSampleRates() override      { return { 44100.0 }; }
    juce::Array<int> getAvailableBufferSizes() override         { return { 512 }; }
    int getDefaultBufferSize() override                         { return 512; }
    // An empty string means success. The channels are remembered for the device manager to read
    // back; sample rate and buffer size are ignored since just one of each is offered.
    juce::String open (const juce::BigInteger&, const juce::BigInteger& outputs, double, int) override
    {
        active = outputs;
        opened = true;
        return {};
    }
    void close() override                                       { stop(); opened = false; }
    bool isOpen() override                                      { return opened; }
    // Tells the callback that playback is about to start, as a device must, but no thread ever
    // asks it for audio.
    void start (juce::AudioIODeviceCallback* cb) override
    {
        callback = cb;
        if (callback != nullptr)
            callback->audioDeviceAboutToStart (this);
    }
    // The pointer is cleared before the callback is told. A second stop, such as the one in
    // close(), then finds nothing to report, and isPlaying() is already false during the call.
    void stop() override
    {
        if (auto* cb = std::exchange (callback, nullptr))
            cb->audioDeviceStopped();
    }
    bool isPlaying() override                                   { return callback != nullptr; }
    juce::String getLastError() override                        { return {}; }
    int getCurrentBufferSizeSamples() override                  { return 512; }
    double getCurrentSampleRate() override                      { return 44100.0; }
    int getCurrentBitDepth() override                           { return 32; }
    juce::BigInteger getActiveOutputChannels() const override   { return active; }
    juce::BigInteger getActiveInputChannels() const override    { return {}; }
    int getOutputLatencyInSamples() override                    { return 0; }
    int getInputLatencyInSamples() override                     { return 0; }

    bool opened = false;
    juce::BigInteger active;
    juce::AudioIODeviceCallback* callback = nullptr;
};

// Offers two outputs and no inputs. The names are a plain member so that a test can take a device
// away later, and scanning has nothing to do as they are there from the start.
struct SilentType : juce::AudioIODeviceType
{
    SilentType() : juce::AudioIODeviceType ("Silent Type") {}
    void scanForDevices() override {}
    juce::StringArray getDeviceNames (bool inputs) const override   { return inputs ? juce::StringArray() : names; }
    int getDefaultDeviceIndex (bool) const override                 { return 0; }
    int getIndexOfDevice (juce::AudioIODevice* d, bool) const override   { return d != nullptr ? names.indexOf (d->getName()) : -1; }
    bool hasSeparateInputsAndOutputs() const override               { return true; }
    // The caller owns the returned device. A name not on the list gives null, which the device
    // manager takes as a failure to open.
    juce::AudioIODevice* createDevice (const juce::String& out, const juce::String&) override
    {
        return names.contains (out) ? new SilentDevice (out) : nullptr;
    }

    juce::StringArray names { "Silent One", "Silent Two" };
};

struct SilentHost : TQStandaloneHost
{
    juce::AudioDeviceManager devices;
    juce::AudioDeviceManager& getDeviceManager() noexcept override          { return devices; }
    void setMidiInputEnabled (const juce::String& id, bool on) override     { devices.setMidiInputDeviceEnabled (id, on); }
};
} // namespace

TEST_F (PageFixture, TheAudioDeviceComboOpensTheChosenDeviceOfItsType)
{
    SilentHost host;
    auto type = std::make_unique<SilentType>();
    // The device manager takes ownership of the type, so this pointer is kept for changing the
    // list of names later. It is valid as long as the host is.
    auto* silent = type.get();
    host.devices.addAudioDeviceType (std::move (type));
    page->holder = &host;
    page->deviceManager = &host.devices;

    page->refreshAudioDeviceList();
    auto& combo = *page->audioDeviceCombo;
    const auto typeIndex = page->deviceTypeNames.indexOf ("Silent Type");
    ASSERT_GE (typeIndex, 0);
    // Each type has a block of 48 ids, starting from 1 because 0 means no selection. With the type
    // at index 2, for instance, the block begins at 97 and its second device has id 98. A changed
    // block size in the page has to be followed here.
    const auto base = 1 + 48 * typeIndex;
    EXPECT_EQ (combo.getItemText (combo.indexOfItemId (base + 1)), "Silent Two");

    combo.setSelectedId (base + 1, juce::sendNotificationSync);
    ASSERT_NE (host.devices.getCurrentAudioDevice(), nullptr);
    EXPECT_EQ (host.devices.getCurrentAudioDevice()->getName(), "Silent Two");
    EXPECT_EQ (host.devices.getCurrentAudioDeviceType(), "Silent Type");

    // Rebuilding the list must find the open device again by its type and name and select its
    // item.
    page->refreshAudioDeviceList();
    EXPECT_EQ (combo.getSelectedId(), base + 1);

    // The open device gone from its type's list: nothing is selected, no device of another type.
    silent->names = { "Silent One" };
    page->refreshAudioDeviceList();
    EXPECT_EQ (combo.getSelectedId(), 0);
    EXPECT_EQ (combo.getText(), "");

    // Closes the device while the type and host still exist, and then detaches the page from the
    // host, which ends with this test.
    host.devices.closeAudioDevice();
    page->holder = nullptr;
    page->deviceManager = nullptr;
}

TEST_F (PageFixture, ListedDevicesAreSwitchedThroughTheHostAndTheMidiManager)
{
    auto& midi = manager.getMidiManager();
    const auto savedInputs = midi.getAvailableInputs();
    const auto savedOutputs = midi.getAvailableOutputs();

    // Device lists as the poll hands them in: devices that do not exist on this machine.
    midi.updateDeviceLists ({ juce::MidiDeviceInfo ("Pad In", "in-1"), juce::MidiDeviceInfo ("Keys In", "in-2") },
                            { juce::MidiDeviceInfo ("Synth Out", "out-1") });
    runMessageLoopFor (20);

    // Records the requests and switches nothing, so the invented device ids never reach the real
    // device manager.
    struct Host : TQStandaloneHost
    {
        juce::AudioDeviceManager devices;
        juce::Array<std::pair<juce::String, bool>> switched;
        juce::AudioDeviceManager& getDeviceManager() noexcept override   { return devices; }
        void setMidiInputEnabled (const juce::String& id, bool on) override { switched.add ({ id, on }); }
    } host;

    page->holder = &host;
    page->deviceManager = &host.devices;
    page->deviceTabs->setCurrentTabIndex (0);
    EXPECT_EQ (page->midiInputsModel->getNumRows(), 2);

    // A click asks the host to enable the input that is not enabled.
    page->midiInputsModel->listBoxItemClicked (1, juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(),
                                                                     {}, {}, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, page.get(),
                                                                     page.get(), juce::Time(), {}, juce::Time(), 1, false));
    ASSERT_EQ (host.switched.size(), 1);
    EXPECT_EQ (host.switched[0].first, "in-2");
    EXPECT_TRUE (host.switched[0].second);

    // The output row lists the device; one that cannot be opened shows "-" again.
    auto* out = row<TQSettingsPanel::MidiOutputsListItem> (*page->midiOutputsList, 3);
    ASSERT_NE (out, nullptr);
    // The count is "-" plus the one device, whose id is therefore 2. Selecting it makes the MIDI
    // manager try to open a device that does not exist, and the track must be left without an
    // output.
    EXPECT_EQ (out->deviceCombo.getNumItems(), 2);
    EXPECT_EQ (out->deviceCombo.getItemText (1), "Synth Out");
    out->deviceCombo.setSelectedId (2, juce::sendNotificationSync);
    EXPECT_FALSE (midi.isTrackOutputOpen (3));
    // The row is looked up afresh on each pass, because the refresh that puts "-" back may replace
    // the row component.
    settleUntil ([&]
    {
        auto* shown = row<TQSettingsPanel::MidiOutputsListItem> (*page->midiOutputsList, 3);
        return shown != nullptr && shown->deviceCombo.getText() == "-";
    });
    out = row<TQSettingsPanel::MidiOutputsListItem> (*page->midiOutputsList, 3);
    EXPECT_EQ (out->deviceCombo.getText(), "-");

    // Detaches the host before it goes out of scope and gives the manager back the lists of real
    // devices.
    page->holder = nullptr;
    page->deviceManager = nullptr;
    midi.updateDeviceLists (savedInputs, savedOutputs);
}
