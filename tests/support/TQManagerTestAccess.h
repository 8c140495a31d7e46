#pragma once

#include "TQManager.h"

/** The tests' one way into a manager's inside: its settings lock, held to stand for a busy
    thread. */
struct TQManagerTestAccess
{
    static const TQRenderLock& settingsLock (const TQManager& manager) noexcept   { return manager.settingsLock; }
};
