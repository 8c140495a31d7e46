/*
 * Drives the program's button widgets and their look-and-feel with synthetic mouse events and
 * offscreen images, with no window on screen. One group of checks presses a button and lets the
 * message loop run, so that time decides whether a hold counts. The others set public fields, then
 * read back pixels or layout rectangles, so the expected numbers follow from the sizes set just
 * before them.
 */
#include "TQButton.h"
#include "TQDefaultLAF.h"
#include "TQMessageLoop.h"

#include <gtest/gtest.h>

namespace
{
// Makes a left-button event at (5, 5) whose event and original component are both the given one.
// The same event serves for press and release, since the tests tell them apart by the handler they
// call.
juce::MouseEvent press (juce::Component& c)
{
    auto source = juce::Desktop::getInstance().getMainMouseSource();
    const juce::Point<float> p (5.0f, 5.0f);
    return juce::MouseEvent (source, p, juce::ModifierKeys::leftButtonModifier, 1.0f, 0, 0, 0, 0, &c, &c,
                             juce::Time::getCurrentTime(), p, juce::Time::getCurrentTime(), 1, false);
}
} // namespace

TEST (ProgramButtons, ALongPressFiresOnceAndAnEarlyReleaseCancelsIt)
{
    TQTextButton button (juce::Colour (0x00000000));
    button.setSize (60, 30);
    int longPresses = 0, clicks = 0;
    button.enableLongPress();
    // The first hold waits for this delay to pass; the second lasts 50 ms, well short of it, so
    // its release comes before the long press is due.
    button.longPressDelayMs = 200;
    button.onLongPress = [&] { ++longPresses; };
    button.onClick = [&] { ++clicks; };
    auto& c = static_cast<juce::Component&> (button);

    c.mouseDown (press (button));
    tqtest::settleUntil ([&] { return longPresses == 1; });   // held past the delay
    c.mouseUp (press (button));
    EXPECT_EQ (longPresses, 1);

    c.mouseDown (press (button));
    tqtest::runMessageLoopFor (50);
    c.mouseUp (press (button));
    tqtest::settleUntil ([&] { return (longPresses) == (1); });
    EXPECT_EQ (longPresses, 1);
}

TEST (ProgramButtons, BackgroundsArePaintedFromTheirFields)
{
    // centre is read in the middle of the inset shape and corner outside it, so the two show the
    // shape fill and the whole-button fill separately.
    struct Row { bool opaque, toggled; float outline; juce::uint32 centre, corner; };
    const Row rows[] = {
        { true,  false, 0.0f,  0xff3b3c53, 0xff101010 },   // shape fill over the opaque background
        { true,  true,  0.0f,  0xff6c495f, 0xff202020 },   // on: on fill and the on background
        { false, true,  20.0f, 0xff6c495f, 0x00000000 },   // framed: inner on fill, no whole fill
    };

    for (auto& r : rows)
    {
        // The alpha of the constructor's colour decides isOpaque(): 0xff gives an opaque button,
        // 0x80 does not.
        TQTextButton b (r.opaque ? juce::Colour (0xff101010) : juce::Colour (0x80101010));
        b.backgroundOnColour = juce::Colour (0xff202020);
        b.drawShape = true;
        b.insetXPercent = b.insetYPercent = 20.0f;
        b.outlinePercent = r.outline;
        b.setClickingTogglesState (false);
        b.setToggleState (r.toggled, juce::dontSendNotification);
        b.setSize (100, 50);
        EXPECT_EQ (b.isOpaque(), r.opaque);

        // The image starts cleared, so a pixel nothing was painted on reads 0x00000000, as the
        // third row expects at its corner.
        juce::Image image (juce::Image::ARGB, 100, 50, true);
        {
            // The context ends with this block, so drawing is finished before pixels are read.
            juce::Graphics g (image);
            b.paintBackground (b, g, false);
        }

        EXPECT_EQ (image.getPixelAt (50, 25).getARGB(), r.centre);
        EXPECT_EQ (image.getPixelAt (1, 1).getARGB(), r.corner);

        if (r.outline > 0.0f)   // the frame in the normal fill around the inner fill
            EXPECT_EQ (image.getPixelAt (50, 12).getARGB(), 0xff3b3c53u);
    }
}

TEST (ProgramButtons, ImagesSitBesideTheirCaption)
{
    TQDrawableButton b (juce::Colour (0x00000000));
    b.setSize (200, 50);
    // Without a caption the 20 by 20 image is centred in the whole button: x is (200 - 20) / 2 =
    // 90 and y is (50 - 20) / 2 = 15.
    EXPECT_EQ (b.getImageBounds(), juce::Rectangle<float> (90.0f, 15.0f, 20.0f, 20.0f));
    b.setCaption ("KIT");
    // With a caption the image is centred in one half of the width. The left half is 0 to 100,
    // giving x = 40; with the caption on the left the image takes 100 to 200, giving x = 140.
    EXPECT_EQ (b.getImageBounds(), juce::Rectangle<float> (40.0f, 15.0f, 20.0f, 20.0f));
    b.captionOnLeft = true;
    EXPECT_EQ (b.getImageBounds(), juce::Rectangle<float> (140.0f, 15.0f, 20.0f, 20.0f));
    // A placement value of 7 yields an empty rectangle, so there is no area for an image.
    b.imagePlacement = 7;
    EXPECT_TRUE (b.getImageBounds().isEmpty());
}

TEST (ProgramButtons, TheLookDrawsNoButtonBackgroundAndTooltipsStayInside)
{
    TQDefaultLAF look;
    juce::TextButton plain ("PLAIN");
    plain.setLookAndFeel (&look);
    plain.setSize (80, 30);
    auto image = plain.createComponentSnapshot (plain.getLocalBounds());
    EXPECT_EQ (image.getPixelAt (2, 2).getAlpha(), 0);
    plain.setLookAndFeel (nullptr);

    const juce::Rectangle<int> parent (0, 0, 800, 600);
    const auto right = look.getTooltipBounds ("Show genre panel", { 790, 100 }, parent);
    EXPECT_LT (right.getRight(), 790);   // opens to the left of the pointer
    EXPECT_TRUE (parent.contains (right));
    const auto left = look.getTooltipBounds ("Show genre panel", { 10, 500 }, parent);
    // Near the left edge the tip opens to the right, at 10 + 24 = 34. Low in the parent it opens
    // upwards, ending at 500 - 6 = 494.
    EXPECT_EQ (left.getX(), 34);
    EXPECT_EQ (left.getBottom(), 494);
}
