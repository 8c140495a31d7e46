#pragma once

#include <juce_events/juce_events.h>

#include <functional>

/** Turns the signals that ask a Linux program to end (SIGTERM, SIGINT, and SIGHUP when its
    terminal goes) and to reread its content (SIGUSR1) into calls on the message thread. The
    handler only writes the signal's number into a pipe, which the message loop watches. One
    watch at a time.

    The handlers are installed by the constructor, which needs no message loop, so that it
    can run before anything of the program that takes time: a signal that arrives before
    start() waits in the pipe and is delivered once the loop runs. */
class TQSignalWatch
{
public:
    TQSignalWatch (std::function<void()> onQuitRequested, std::function<void()> onRescanRequested);
    ~TQSignalWatch();

    /** Starts delivering on the message thread (once the message manager exists). */
    void start();

private:
    void readPending();

    std::function<void()> onQuit;
    std::function<void()> onRescan;
    int readFd = -1;
    bool watching = false;

    JUCE_DECLARE_NON_COPYABLE (TQSignalWatch)
};
