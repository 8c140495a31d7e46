#pragma once

#include "TQPopupType.h"

#include <juce_core/juce_core.h>

#include <functional>

/** Where any layer sends a popup message for the user; the editor's overlay implements it.
    Callable from any thread. */
class TQPopups
{
public:
    virtual ~TQPopups() = default;

    virtual void addPopupMessage (TQPopupType type, const juce::String& text,
                                  std::function<void (int)> callback = {}, double* progress = nullptr) = 0;

    /** Closes the most recent open popup of that type as if its button of that result had been
        pressed: its callback gets the result. Nothing when none is open. */
    virtual void removePopupMessage (TQPopupType type, int result) = 0;

    /** The results that the buttons report. */
    static constexpr int resultOk = 0, resultNo = 0, resultYes = 1, resultCancel = -1;
};
