/*
 * Takes and releases render locks while keeping two separate records of them. With checking on,
 * each thread has its own list of holds, against which a new acquisition is compared; breaches go
 * through one function that counts, stores and reports them. In every build the message thread
 * also counts its holds, and listener calls deferred meanwhile wait in a fixed ring until that
 * count returns to zero. Owner and depth are written only while the underlying section is held.
 */
#include "TQRenderLock.h"

#include "TQThreadRole.h"

#include <juce_events/juce_events.h>

#include <array>

namespace
{
   #if JUCE_DEBUG
    std::atomic<bool> checking { true };
   #else
    std::atomic<bool> checking { false };
   #endif
    std::atomic<int> violations { 0 };
    std::atomic<const char*> lastViolation { "" };
    // Both arrays are indexed by the numeric value of TQRenderLock::Role, so their size has to
    // follow that enum.
    std::array<std::atomic<int>, 3> waits {};
    std::array<std::atomic<int>, 3> blockingEnters {};
    std::atomic<TQRenderLock::ViolationHandler> handler { nullptr };

    /** The render locks the calling thread holds, in the order it took them. */
    struct Holds
    {
        struct Hold
        {
            const void* lock;
            TQRenderLock::Rank rank;
            int order;
        };

        static constexpr int capacity = 32;
        std::array<Hold, capacity> held {};
        int count = 0;        // may pass capacity: the holds past it are counted only
        int machinery = 0;    // inside the locks' own bookkeeping
        int hostCalls = 0;    // inside the host's calls into the plug-in
        bool reporting = false;
    };

    Holds& holds() noexcept
    {
        thread_local Holds h;
        return h;
    }

    // Counts and publishes a breach on the calling thread. Only the pointer is stored, so the text
    // has to stay alive, as a literal does. While the handler or the assertion runs, further
    // violations from the same thread are dropped uncounted, which stops the reporting from
    // calling itself.
    void violation (const char* what) noexcept
    {
        auto& h = holds();

        if (h.reporting)   // the assertion's own logging allocates
            return;

        h.reporting = true;
        lastViolation = what;
        ++violations;

        if (auto* h = handler.load())
            h (what);

        jassertfalse;   // the render may be waiting for a lock this thread holds
        h.reporting = false;
    }

    //==============================================================================
    // The message thread's holds and the listener calls it keeps back meanwhile; touched by
    // the message thread alone.
    int messageThreadHolds = 0;
    bool drainingDeferred = false;

    struct Deferred
    {
        const void* owner = nullptr;
        tqk::InlineCall call;
    };

    constexpr int deferredCapacity = 1024;
    std::array<Deferred, deferredCapacity> deferred;   // a ring
    int deferredHead = 0, numDeferred = 0;

    // Delivers the kept calls in the order they were deferred. Each slot leaves the ring before
    // its call runs, so the call may defer new ones. If the call takes and releases a render lock,
    // the nested runDeferred() returns at once and this loop carries on; if it ends still holding
    // one, the rest wait for that release.
    void runDeferred() noexcept
    {
        if (drainingDeferred)
            return;

        drainingDeferred = true;

        while (numDeferred > 0 && messageThreadHolds == 0)
        {
            auto& d = deferred[(size_t) deferredHead];
            auto call = std::move (d.call);
            const auto* owner = std::exchange (d.owner, nullptr);
            deferredHead = (deferredHead + 1) % deferredCapacity;
            --numDeferred;

            if (owner != nullptr)
                call();
        }

        drainingDeferred = false;
    }
}

//==============================================================================
void TQRenderLock::Checks::acquiring (const void* lock, Rank rank, int order) noexcept
{
    // Runs before the lock is taken, so a wrong order is reported even when the take would then
    // deadlock. The comparison is with the highest hold by rank, then order, not with the latest
    // one.
    auto& h = holds();
    const auto known = juce::jmin (h.count, Holds::capacity);
    const Holds::Hold* highest = nullptr;

    for (int i = 0; i < known; ++i)
    {
        const auto& held = h.held[(size_t) i];

        if (held.lock == lock)
            return;   // re-entered: no new place in the order

        if (highest == nullptr || held.rank > highest->rank
            || (held.rank == highest->rank && held.order > highest->order))
            highest = &held;
    }

    if (highest == nullptr)
        return;

    // Holding track (3) and asking for action (2) is a violation, as 2 < 3. enter() and tryEnter()
    // pass order 0, so a second lock of the same rank is one too, as 0 <= 0.
    if (rank < highest->rank)
        violation ("taking a render lock of a lower rank than one held");
    else if (rank == highest->rank && order <= highest->order)
        violation ("taking a second render lock of one rank out of its order");
}

void TQRenderLock::Checks::entered (const void* lock, Rank rank, int order) noexcept
{
    auto& h = holds();

    if (h.count < Holds::capacity)
        h.held[(size_t) h.count] = { lock, rank, order };

    ++h.count;
}

void TQRenderLock::Checks::exited (const void* lock) noexcept
{
    auto& h = holds();

    if (h.count == 0)
        return;

    // The latest hold of that lock goes (a scoped unlock may release an earlier one).
    const auto known = juce::jmin (h.count, Holds::capacity);

    // With holds A, B, C, releasing B moves C down and leaves A, C, so the list stays dense and in
    // the order of taking.
    for (int i = known; --i >= 0;)
    {
        if (h.held[(size_t) i].lock == lock)
        {
            for (int j = i; j + 1 < known; ++j)
                h.held[(size_t) j] = h.held[(size_t) j + 1];

            break;
        }
    }

    --h.count;
}

namespace
{
    TQRenderLock::Role roleOfThisThread() noexcept
    {
        using Role = TQRenderLock::Role;
        // The audio role is tested first, so a message thread that renders a block itself counts
        // as audio here; enteredBlocking() therefore asks again whether it is the message thread.
        return TQThreadRole::isAudioThread() ? Role::audio
             : TQThreadRole::hasMessageThread() && TQThreadRole::isMessageThread() ? Role::message
             : Role::other;
    }
}

void TQRenderLock::Checks::waited() noexcept
{
    const auto role = roleOfThisThread();
    ++waits[(size_t) role];
}

void TQRenderLock::Checks::enteredBlocking() noexcept
{
    const auto role = roleOfThisThread();
    ++blockingEnters[(size_t) role];

    // Free or not this time, the next time the holder may be a pre-empted editor thread.
    if (role == Role::audio && holds().hostCalls > 0
        && ! (TQThreadRole::hasMessageThread() && TQThreadRole::isMessageThread()))
        violation ("taking a render lock on the audio thread without trying it");
}

// The choice made at construction is kept, so that the destructor undoes exactly what was added
// even if checking is switched in between.
TQRenderLock::ScopedHostCall::ScopedHostCall() noexcept : counted (isCheckingEnabled())
{
    if (counted)
        ++holds().hostCalls;
}

TQRenderLock::ScopedHostCall::~ScopedHostCall() noexcept
{
    if (counted)
        --holds().hostCalls;
}

TQRenderLock::ScopedAllocationAllowed::ScopedAllocationAllowed() noexcept    { ++holds().machinery; }
TQRenderLock::ScopedAllocationAllowed::~ScopedAllocationAllowed() noexcept   { --holds().machinery; }

TQRenderLock::Checks::Machinery::Machinery() noexcept    { ++holds().machinery; }
TQRenderLock::Checks::Machinery::~Machinery() noexcept   { --holds().machinery; }

//==============================================================================
void TQRenderLock::enter() const noexcept
{
    if (isCheckingEnabled())
    {
        const Checks::Machinery m;
        Checks::acquiring (this, rank, 0);

        // Taking again a lock this thread holds cannot wait: only a first take counts.
        if (! isHeldByCurrentThread())
            Checks::enteredBlocking();

        if (! section->tryEnter())
        {
            Checks::waited();
            section->enter();
        }

        Checks::entered (this, rank, 0);
    }
    else
    {
        section->enter();
    }

    // Only after the section is held, since depth is a plain int that the section protects.
    noteOwner();
    messageThreadEntered();
}

bool TQRenderLock::tryEnter() const noexcept
{
    if (isCheckingEnabled())
    {
        const Checks::Machinery m;
        Checks::acquiring (this, rank, 0);

        if (! section->tryEnter())
            return false;

        Checks::entered (this, rank, 0);
    }
    else if (! section->tryEnter())
    {
        return false;
    }

    noteOwner();
    messageThreadEntered();
    return true;
}

void TQRenderLock::exit() const noexcept
{
    if (isCheckingEnabled())
    {
        const Checks::Machinery m;
        Checks::exited (this);
    }

    // Only the outermost exit runs the hook, while this thread still owns the lock. The owner has
    // to be cleared before section->exit(): afterwards the next holder may have stored its own id,
    // which this write would erase.
    if (--depth == 0)
    {
        if (releaseHook != nullptr)
            releaseHook (releaseContext);

        owner.store (nullptr, std::memory_order_relaxed);
    }

    section->exit();
    // Comes after the section is free, because this may run deferred listener calls.
    messageThreadExited();
}

//==============================================================================
void TQRenderLock::setCheckingEnabled (bool shouldCheck) noexcept   { checking = shouldCheck; }
bool TQRenderLock::isCheckingEnabled() noexcept                     { return checking.load (std::memory_order_relaxed); }

bool TQRenderLock::isHeldByThisThread() noexcept
{
    return isCheckingEnabled() && holds().count > 0;
}

void TQRenderLock::expectNoneHeld (const char* work) noexcept
{
    if (isHeldByThisThread())
        violation (work);
}

void TQRenderLock::noteAllocation() noexcept
{
    if (! isCheckingEnabled())
        return;

    auto& h = holds();

    if (h.count > 0 && h.machinery == 0)
        violation ("allocating");
}

void TQRenderLock::setViolationHandler (ViolationHandler h) noexcept   { handler = h; }

int TQRenderLock::getNumViolations() noexcept           { return violations.load(); }
const char* TQRenderLock::getLastViolation() noexcept   { return lastViolation.load(); }
int TQRenderLock::getNumWaits (Role role) noexcept      { return waits[(size_t) role].load(); }
int TQRenderLock::getNumBlockingEnters (Role role) noexcept   { return blockingEnters[(size_t) role].load(); }

//==============================================================================
bool TQRenderLock::onMessageThread() noexcept
{
    // Every acquisition and release asks this. Without a message manager no thread keeps
    // calls back: there is no message loop that would deliver them later.
    return TQThreadRole::hasMessageThread() && TQThreadRole::isMessageThread();
}

void TQRenderLock::messageThreadEntered() noexcept
{
    if (onMessageThread())
        ++messageThreadHolds;
}

void TQRenderLock::messageThreadExited() noexcept
{
    // The count spans all render locks: leaving the inner of two goes from 2 to 1 and delivers
    // nothing, leaving the outer one reaches 0 and drains the ring. The test for > 0 covers a hold
    // taken before a message thread existed, which was not counted.
    if (onMessageThread() && messageThreadHolds > 0 && --messageThreadHolds == 0)
        runDeferred();
}

bool TQRenderLock::isMessageThreadHolding() noexcept
{
    return onMessageThread() && messageThreadHolds > 0;
}

bool TQRenderLock::deferWhileHeld (const void* owner, tqk::InlineCall& call) noexcept
{
    if (! isMessageThreadHolding() || numDeferred == deferredCapacity)
        return false;

    // Wraps round the ring: head 1020 with 10 waiting gives (1020 + 10) % 1024 = 6. The owner must
    // not be null, as null marks a cancelled slot that runDeferred() skips.
    auto& d = deferred[(size_t) ((deferredHead + numDeferred) % deferredCapacity)];
    d.owner = owner;
    d.call = std::move (call);
    ++numDeferred;
    return true;
}

void TQRenderLock::dropDeferred (const void* owner) noexcept
{
    if (! onMessageThread())
        return;

    for (int i = 0; i < numDeferred; ++i)
    {
        auto& d = deferred[(size_t) ((deferredHead + i) % deferredCapacity)];

        // The emptied slot stays in the ring, so the positions and order of the other calls hold;
        // it counts against the capacity until runDeferred() passes it.
        if (d.owner == owner)
        {
            d.owner = nullptr;
            d.call.reset();
        }
    }
}
