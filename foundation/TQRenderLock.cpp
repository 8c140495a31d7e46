#include "TQRenderLock.h"

namespace
{
   #if JUCE_DEBUG
    std::atomic<bool> checking { true };
   #else
    std::atomic<bool> checking { false };
   #endif
    std::atomic<int> violations { 0 };
    std::atomic<const char*> lastViolation { "" };

    int& heldOnThisThread() noexcept
    {
        thread_local int held = 0;
        return held;
    }
}

void TQRenderLock::setCheckingEnabled (bool shouldCheck) noexcept   { checking = shouldCheck; }
bool TQRenderLock::isCheckingEnabled() noexcept                     { return checking.load (std::memory_order_relaxed); }

void TQRenderLock::noteEntered() noexcept
{
    if (isCheckingEnabled())
        ++heldOnThisThread();
}

void TQRenderLock::noteExited() noexcept
{
    if (! isCheckingEnabled())
        return;

    auto& held = heldOnThisThread();

    if (held > 0)
        --held;
}

bool TQRenderLock::isHeldByThisThread() noexcept
{
    return isCheckingEnabled() && heldOnThisThread() > 0;
}

void TQRenderLock::expectNoneHeld (const char* work) noexcept
{
    if (! isHeldByThisThread())
        return;

    lastViolation = work;
    ++violations;
    jassertfalse;   // the render may be waiting for a lock this thread holds
}

int TQRenderLock::getNumViolations() noexcept           { return violations.load(); }
const char* TQRenderLock::getLastViolation() noexcept   { return lastViolation.load(); }
