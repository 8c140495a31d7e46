/*
 * Carries signals from an asynchronous handler to the message thread through a non-blocking pipe.
 * The handler has no object to work with, so the write end is a file-level variable, while the
 * read end belongs to the watch. The constructor opens the pipe before installing the handlers,
 * start() hooks the read end to the message loop, and readPending() turns the bytes into
 * callbacks. On platforms other than Linux and BSD the callbacks are stored and never called.
 */
#include "TQSignalWatch.h"

#if JUCE_LINUX || JUCE_BSD
 #include <cerrno>
 #include <csignal>
 #include <fcntl.h>
 #include <unistd.h>

namespace
{
    constexpr int watchedSignals[] = { SIGTERM, SIGINT, SIGHUP, SIGUSR1 };

    volatile std::sig_atomic_t writeEnd = -1;
    struct sigaction previousActions[std::size (watchedSignals)] {};

    extern "C" void onSignal (int sig)
    {
        // Only async-signal-safe calls: one write of one byte, errno kept.
        const int savedErrno = errno;
        const auto fd = (int) writeEnd;

        if (fd >= 0)
        {
            const auto byte = (unsigned char) sig;
            [[maybe_unused]] const auto written = ::write (fd, &byte, 1);
        }

        errno = savedErrno;
    }
}

TQSignalWatch::TQSignalWatch (std::function<void()> quit, std::function<void()> rescan)
    : onQuit (std::move (quit)), onRescan (std::move (rescan))
{
    int fds[2] = { -1, -1 };

    // Non-blocking, so a full pipe cannot hang the handler and readPending() can read until
    // nothing is left. On failure readFd stays -1, and start() and the destructor return at once.
    if (::pipe2 (fds, O_CLOEXEC | O_NONBLOCK) != 0)
        return;

    readFd = fds[0];
    writeEnd = fds[1];

    for (size_t i = 0; i < std::size (watchedSignals); ++i)
    {
        struct sigaction action {};
        action.sa_handler = onSignal;
        sigemptyset (&action.sa_mask);
        action.sa_flags = SA_RESTART;
        ::sigaction (watchedSignals[i], &action, &previousActions[i]);
    }
}

void TQSignalWatch::start()
{
    if (readFd < 0 || watching)
        return;

    watching = true;
    juce::LinuxEventLoop::registerFdCallback (readFd, [this] (int) { readPending(); });
}

TQSignalWatch::~TQSignalWatch()
{
    if (readFd < 0)
        return;

    // The previous actions return before the pipe closes, so a signal from here on no longer
    // reaches onSignal().
    for (size_t i = 0; i < std::size (watchedSignals); ++i)
        ::sigaction (watchedSignals[i], &previousActions[i], nullptr);

    if (watching)
        juce::LinuxEventLoop::unregisterFdCallback (readFd);

    const auto fd = (int) writeEnd;
    writeEnd = -1;
    ::close (fd);
    ::close (readFd);
}

void TQSignalWatch::readPending()
{
    unsigned char bytes[64];
    bool quit = false, rescan = false;

    for (;;)
    {
        const auto n = ::read (readFd, bytes, sizeof (bytes));

        if (n < 0 && errno == EINTR)
            continue;

        if (n <= 0)
            break;

        for (ssize_t i = 0; i < n; ++i)
        {
            quit = quit || bytes[i] == SIGTERM || bytes[i] == SIGINT || bytes[i] == SIGHUP;
            rescan = rescan || bytes[i] == SIGUSR1;
        }
    }

    // Repeats merge: two SIGTERM and one SIGUSR1 read together give one rescan, then one quit.
    if (rescan && onRescan)
        onRescan();

    if (quit && onQuit)
        onQuit();
}

#else

TQSignalWatch::TQSignalWatch (std::function<void()> quit, std::function<void()> rescan)
    : onQuit (std::move (quit)), onRescan (std::move (rescan)) {}

TQSignalWatch::~TQSignalWatch() = default;

void TQSignalWatch::start() {}

void TQSignalWatch::readPending() {}

#endif
