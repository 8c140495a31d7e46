#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tqtest
{

/** A FIFO at the given path while the object lives. A reader still waiting to open it when
    the object goes (a load that should never have opened it) is let go, so that a failing
    test ends instead of leaving a pool thread blocked. */
struct Fifo
{
    explicit Fifo (juce::File where) : file (std::move (where))
    {
        created = ::mkfifo (file.getFullPathName().toRawUTF8(), 0600) == 0;
    }

    ~Fifo()
    {
        // A reader may open the FIFO more than once (a mapping, then a stream).
        if (releaseReaders())
            for (int i = 0; i < 400; ++i, juce::Thread::sleep (5))
                releaseReaders();

        file.deleteFile();
    }

    /** Opens and closes the writing end; true when a reader was waiting (only then does the
        open succeed). */
    bool releaseReaders() const
    {
        const int fd = ::open (file.getFullPathName().toRawUTF8(), O_WRONLY | O_NONBLOCK);

        if (fd < 0)
            return false;

        ::close (fd);
        return true;
    }

    juce::File file;
    bool created = false;
};

/** Lets a FIFO's waiting readers go after a while, so that code which wrongly waits on it
    ends (and its test fails on opened()) instead of hanging the run. */
struct FifoValve
{
    FifoValve (const Fifo& f, int afterMs) : fifo (f)
    {
        thread = std::thread ([this, afterMs]
        {
            for (int waited = 0; waited < afterMs && ! stop; waited += 5)
                juce::Thread::sleep (5);

            while (! stop)
            {
                if (fifo.releaseReaders())
                    released = true;

                juce::Thread::sleep (5);
            }
        });
    }

    ~FifoValve()
    {
        stop = true;
        thread.join();
    }

    /** True once a reader had to be let go. */
    bool opened() const noexcept   { return released.load(); }

    const Fifo& fifo;
    std::atomic<bool> stop { false }, released { false };
    std::thread thread;
};

} // namespace tqtest
