#pragma once

#include <thread>
#include <utility>

namespace tqtest
{
/** A test's own thread that is joined when it goes out of scope, so that a test returning
    early through a failed assertion reports that failure (and waits for the thread) instead
    of ending the whole test program in std::terminate. */
class JoiningThread
{
public:
    template <typename Fn>
    explicit JoiningThread (Fn&& fn) : thread (std::forward<Fn> (fn)) {}

    ~JoiningThread()   { join(); }

    void join()                      { if (thread.joinable()) thread.join(); }
    bool joinable() const noexcept   { return thread.joinable(); }
    std::thread::id get_id() const noexcept   { return thread.get_id(); }

    JoiningThread (const JoiningThread&) = delete;
    JoiningThread& operator= (const JoiningThread&) = delete;

private:
    std::thread thread;
};
} // namespace tqtest
