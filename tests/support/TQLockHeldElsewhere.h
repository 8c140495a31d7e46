#pragma once

#include "TQRenderLock.h"

#include <atomic>
#include <thread>

namespace tqtest
{

/** A render lock held by a thread of its own from construction until release() or the end. */
class LockHeldElsewhere
{
public:
    explicit LockHeldElsewhere (const TQRenderLock& lock)
        : holder ([this, &lock]
          {
              const TQRenderLock::ScopedLockType sl (lock);
              held = true;

              while (! released.load())
                  std::this_thread::yield();
          })
    {
        while (! held.load())
            std::this_thread::yield();
    }

    ~LockHeldElsewhere()   { release(); }

    void release()
    {
        released = true;

        if (holder.joinable())
            holder.join();
    }

private:
    std::atomic<bool> held { false }, released { false };
    std::thread holder;
};

} // namespace tqtest
