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
};
