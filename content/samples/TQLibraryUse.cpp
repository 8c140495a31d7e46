/*
 * Arbitrates between library jobs and a move through one job count and one move flag, tested and
 * changed under a single hold of the lock, and returns each claim as a shared pointer whose
 * deleter undoes it.
 */
#include "TQLibraryUse.h"

#include <juce_core/juce_core.h>

namespace
{
    struct Claims
    {
        juce::SpinLock lock;
        int jobs = 0;          // under lock
        bool moving = false;   // under lock
    };

    Claims& claims()
    {
        static Claims c;
        return c;
    }
}

TQLibraryUse::Token TQLibraryUse::beginJob()
{
    auto& c = claims();

    {
        const juce::SpinLock::ScopedLockType sl (c.lock);

        if (c.moving)
            return nullptr;

        ++c.jobs;
    }

    // Made after the lock is released, since a failed allocation makes shared_ptr run the deleter
    // at once, and that takes the same non-reentrant lock. The pointer only carries the deleter;
    // nothing is freed.
    return Token (&c, [] (const void*)
    {
        auto& cs = claims();
        const juce::SpinLock::ScopedLockType sl (cs.lock);
        --cs.jobs;
    });
}

TQLibraryUse::Token TQLibraryUse::beginMove()
{
    auto& c = claims();

    {
        const juce::SpinLock::ScopedLockType sl (c.lock);

        if (c.moving || c.jobs > 0)
            return nullptr;

        c.moving = true;
    }

    return Token (&c, [] (const void*)
    {
        auto& cs = claims();
        const juce::SpinLock::ScopedLockType sl (cs.lock);
        cs.moving = false;
    });
}

bool TQLibraryUse::isJobRunning()
{
    auto& c = claims();
    const juce::SpinLock::ScopedLockType sl (c.lock);
    return c.jobs > 0;
}
