#pragma once

#include "TQEditor.h"
#include "TQMessageLoop.h"
#include "TQProcessor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace tqpanels
{
/** A mouse event of the desktop's main source at a position of the component. */
inline juce::MouseEvent mouseAt (juce::Component& c, juce::Point<float> pos,
                                 juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier, int clicks = 1,
                                 juce::Point<float> downPos = { -1.0f, -1.0f })
{
    auto source = juce::Desktop::getInstance().getMainMouseSource();
    return juce::MouseEvent (source, pos, mods, 1.0f, 0, 0, 0, 0, &c, &c, juce::Time::getCurrentTime(),
                             downPos.x < 0.0f ? pos : downPos, juce::Time::getCurrentTime(), clicks, false);
}

/** Presses and releases a button at its centre, then lets posted calls run. */
inline void click (juce::Button& b)
{
    const auto centre = b.getLocalBounds().getCentre().toFloat();
    auto& c = static_cast<juce::Component&> (b);
    c.mouseDown (mouseAt (b, centre));
    c.mouseUp (mouseAt (b, centre));
    tqtest::runMessageLoopFor (10);
}

/** The real editor of a real processor at 1024 by 768, in a window of its own on the (virtual)
    display, so that hit tests and mouse positions work as on screen. */
struct EditorRig
{
    explicit EditorRig (TQProcessor& p, int w = 1024, int h = 768) : processor (p)
    {
        // A user past the first run: the factory offer would cover every panel.
        p.getManager().getPresetManager().setFactoryContentOffered (false);
        editor.reset (dynamic_cast<TQEditor*> (processor.createEditor()));
        editor->setSize (w, h);
        editor->setVisible (true);
        editor->addToDesktop (juce::ComponentPeer::windowHasTitleBar);
        tqtest::runMessageLoopFor (20);
    }

    ~EditorRig()   { editor.reset(); }

    TQProcessor& processor;
    std::unique_ptr<TQEditor> editor;
};
} // namespace tqpanels
