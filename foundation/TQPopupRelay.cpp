/*
 * Forwards popups to a sink under one lock, so detach cannot return while another thread's call is
 * still inside the sink.
 */
#include "TQPopupRelay.h"

void TQPopupRelay::detach()
{
    const juce::ScopedLock sl (lock);
    target = nullptr;
}

bool TQPopupRelay::whileAttached (const std::function<void()>& fn)
{
    const juce::ScopedLock sl (lock);

    if (target == nullptr)
        return false;

    // The lock is re-entrant, so fn may send popups through this relay; an empty fn still gives
    // true.
    if (fn)
        fn();

    return true;
}

void TQPopupRelay::addPopupMessage (TQPopupType type, const juce::String& text, std::function<void (int)> callback,
                                    double* progress)
{
    const juce::ScopedLock sl (lock);

    if (target != nullptr)
        target->addPopupMessage (type, text, std::move (callback), progress);
}

void TQPopupRelay::removePopupMessage (TQPopupType type, int result)
{
    const juce::ScopedLock sl (lock);

    if (target != nullptr)
        target->removePopupMessage (type, result);
}
