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
        std::function<void (int)> callback = {};
        double* progress = nullptr;
        bool open = true;
    };

    TQPopupController();
    ~TQPopupController() override;

    void addPopupMessage (TQPopupType type, const juce::String& text,
                          std::function<void (int)> callback = {}, double* progress = nullptr) override;

    void removePopupMessage (TQPopupType type, int result) override;

    /** True while a popup of that type is open (message thread). */
    bool isOpen (TQPopupType type) const;

    /** The messages shown so far, newest last (message thread). */
    const juce::Array<Message>& getMessages() const noexcept   { return messages; }

private:
    void show (TQPopupType type, const juce::String& text, std::function<void (int)> callback, double* progress);
    void close (TQPopupType type, int result);

    juce::Array<Message> messages;
    juce::WeakReference<TQPopupController> selfReference;   // set once by the constructor
    JUCE_DECLARE_WEAK_REFERENCEABLE (TQPopupController)
    JUCE_DECLARE_NON_COPYABLE (TQPopupController)
};
