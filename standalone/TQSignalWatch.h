#pragma once

#include <juce_events/juce_events.h>

#include <functional>

/** Turns the signals that ask a Linux program to end (SIGTERM, SIGINT) and to reread its
    content (SIGUSR1) into calls on the message thread. The handler only writes the signal's
    number into a pipe, which the message loop watches. One watch at a time. */
class TQSignalWatch
{
public:
    TQSignalWatch (std::function<void()> onQuitRequested, std::function<void()> onRescanRequested);
    ~TQSignalWatch();

private:
    void readPending();

    std::function<void()> onQuit;
    std::function<void()> onRescan;
    int readFd = -1;

    JUCE_DECLARE_NON_COPYABLE (TQSignalWatch)
};
