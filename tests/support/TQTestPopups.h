#pragma once

#include "TQManager.h"
#include "TQPopupController.h"

namespace tqtest
{
/** The popup overlay that a manager's popups go to (the processor's). */
inline TQPopupController& popupController (TQManager& manager)
{
    return dynamic_cast<TQPopupController&> (manager.getPopups());
}

/** The popup messages shown so far, newest last. */
inline const juce::Array<TQPopupController::Message>& popupMessages (TQManager& manager)
{
    return popupController (manager).getMessages();
}

/** True when a popup of that type is among those shown. */
inline bool popupShown (TQManager& manager, TQPopupType type)
{
    for (auto& m : popupMessages (manager))
        if (m.type == type)
            return true;

    return false;
}
} // namespace tqtest
