#pragma once

#include "TQPopups.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** The overlay that shows popup messages; callable from any thread. A message added on
    another thread is shown later on the message thread, unless the overlay is gone by then. */
class TQPopupController : public juce::Component,
                          public TQPopups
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
                          std::function<void (int)> callback = {}, double* progress = nullptr) override;

    /** The messages shown so far, newest last (message thread). */
    const juce::Array<Message>& getMessages() const noexcept   { return messages; }

private:
    void show (TQPopupType type, const juce::String& text);

    juce::Array<Message> messages;
    juce::WeakReference<TQPopupController> selfReference;   // set once by the constructor
    JUCE_DECLARE_WEAK_REFERENCEABLE (TQPopupController)
    JUCE_DECLARE_NON_COPYABLE (TQPopupController)
};
