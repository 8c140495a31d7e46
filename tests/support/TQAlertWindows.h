#pragma once

#include "TQMessageLoop.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace tqtest
{

/** The JUCE alert window that is open (the program's questions that JUCE asks), or null. */
inline juce::AlertWindow* openAlertWindow()
{
    for (int i = 0; i < juce::TopLevelWindow::getNumTopLevelWindows(); ++i)
        if (auto* alert = dynamic_cast<juce::AlertWindow*> (juce::TopLevelWindow::getTopLevelWindow (i)))
            if (alert->isVisible())
                return alert;

    return nullptr;
}

/** Waits for an alert window, then clicks its button of that text and waits until the window
    has gone. False when no such window or button came. */
inline bool answerAlertWindow (const juce::String& buttonText, int timeoutMs = 10000)
{
    if (! runMessageLoopUntil ([] { return openAlertWindow() != nullptr; }, timeoutMs))
        return false;

    auto* alert = openAlertWindow();
    juce::Button* button = nullptr;

    for (auto* child : alert->getChildren())
        if (auto* b = dynamic_cast<juce::Button*> (child); b != nullptr && b->getButtonText() == buttonText)
            button = b;

    if (button == nullptr)
        return false;

    juce::Component::SafePointer<juce::AlertWindow> safe (alert);
    button->triggerClick();
    return runMessageLoopUntil ([safe] { return safe == nullptr || ! safe->isVisible(); }, timeoutMs);
}

} // namespace tqtest
