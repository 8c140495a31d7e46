#pragma once

#include "TQPopupType.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** The overlay that shows popup messages; callable from any thread. */
class TQPopupController : public juce::Component
{
public:
    struct Message
    {
        TQPopupType type;
        juce::String text;
    };

    TQPopupController();
    ~TQPopupController() override;

    void addPopupMessage (TQPopupType type, const juce::String& text,
                          std::function<void (int)> callback = {}, double* progress = nullptr);

    /** The messages shown so far, newest last (message thread). */
    const juce::Array<Message>& getMessages() const noexcept   { return messages; }

private:
    void show (TQPopupType type, const juce::String& text);

    juce::Array<Message> messages;
    JUCE_DECLARE_WEAK_REFERENCEABLE (TQPopupController)
    JUCE_DECLARE_NON_COPYABLE (TQPopupController)
};
