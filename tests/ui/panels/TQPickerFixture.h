#pragma once

// The editor of a real processor at 1024 by 768, with real mouse events for the pickers' tests.

#include "TQEditor.h"
#include "TQManager.h"
#include "TQMessageLoop.h"
#include "TQProcessor.h"
#include "TQTrack.h"

#include <gtest/gtest.h>

namespace tqpickers
{
inline juce::MouseEvent mouseAt (juce::Component& c, juce::Point<float> pos, juce::Point<float> downPos, int clicks = 1)
{
    auto source = juce::Desktop::getInstance().getMainMouseSource();
    return juce::MouseEvent (source, pos, juce::ModifierKeys::leftButtonModifier, 1.0f, 0, 0, 0, 0, &c, &c,
                             juce::Time::getCurrentTime(), downPos, juce::Time::getCurrentTime(), clicks, false);
}

inline void press (juce::Component& c, juce::Point<float> at)      { c.mouseDown (mouseAt (c, at, at)); }
inline void release (juce::Component& c, juce::Point<float> at)    { c.mouseUp (mouseAt (c, at, at)); }

inline juce::Point<float> centreOf (juce::Component& c)   { return c.getLocalBounds().getCentre().toFloat(); }

/** A press and a release at the centre. */
inline void click (juce::Component& c)
{
    press (c, centreOf (c));
    release (c, centreOf (c));
}

/** A press at the centre and a release the given distance further down (the drag that
    scrolls a viewport in between is left to the viewport). */
inline void pressAndDrag (juce::Component& c, float distance)
{
    const auto from = centreOf (c);
    const auto to = from.translated (0.0f, distance);
    c.mouseDown (mouseAt (c, from, from));
    c.mouseUp (mouseAt (c, to, from));
}

/** Two clicks in a row, the second reported as a double click. */
inline void doubleClick (juce::Component& c)
{
    const auto at = centreOf (c);
    c.mouseDown (mouseAt (c, at, at, 1));
    c.mouseUp (mouseAt (c, at, at, 1));
    c.mouseDown (mouseAt (c, at, at, 2));
    c.mouseDoubleClick (mouseAt (c, at, at, 2));
    c.mouseUp (mouseAt (c, at, at, 2));
}

inline juce::Colour pixel (juce::Component& c, juce::Point<int> at)
{
    const auto image = c.createComponentSnapshot (c.getLocalBounds(), true, 1.0f);
    return image.getPixelAt (at.x, at.y);
}

inline juce::String hex (juce::Colour c)   { return c.toDisplayString (true); }

struct EditorFixture : ::testing::Test
{
    TQProcessor processor { false };
    TQManager& manager = processor.getManager();
    std::unique_ptr<TQEditor> editor;

    void SetUp() override
    {
        editor.reset (dynamic_cast<TQEditor*> (processor.createEditor()));
        editor->setSize (1024, 768);
    }

    void TearDown() override   { editor.reset(); }

    TQTrack& track (int i)   { return *manager.getTrack (i); }
};
} // namespace tqpickers
