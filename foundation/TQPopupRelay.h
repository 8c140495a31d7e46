#pragma once

#include "TQPopups.h"

#include <functional>
#include <memory>

/** Popups from jobs that may outlive the part that started them: the part makes one relay,
    its jobs hold it by shared pointer and send their popups through it, and the part detaches
    it when it goes; popups sent after that are dropped. Callable from any thread. */
class TQPopupRelay final : public TQPopups
{
public:
    explicit TQPopupRelay (TQPopups& sink) : target (&sink) {}

    static std::shared_ptr<TQPopupRelay> create (TQPopups& sink)   { return std::make_shared<TQPopupRelay> (sink); }

    /** From now on nothing reaches the sink; waits for a popup being handed over. */
    void detach();

    /** Runs fn while the sink is still attached, holding it there: the part that detaches it
        waits until fn has returned. False (fn not run) once detached. */
    bool whileAttached (const std::function<void()>& fn);

    void addPopupMessage (TQPopupType type, const juce::String& text,
                          std::function<void (int)> callback = {}, double* progress = nullptr) override;
    void removePopupMessage (TQPopupType type, int result) override;

private:
    juce::CriticalSection lock;
    TQPopups* target = nullptr;   // under lock

    JUCE_DECLARE_NON_COPYABLE (TQPopupRelay)
};
