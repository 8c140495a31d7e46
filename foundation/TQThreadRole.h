#pragma once

#include <cstdint>

/** Which part the calling thread plays, answered without waiting: the code that the audio
    thread reaches asks it for every value and key, so it never locks (JUCE's
    MessageManager::isThisTheMessageThread takes a mutex for each answer).

    - audio: a thread inside a tqk::RealtimeScope (the processor opens one around each block).
    - message: the message manager's thread. Without a message manager there is no message
      loop to hand anything to and no user interface to protect: every thread then counts as
      the message thread, and work is done where it is asked for.
    - other: any other thread (a host's own threads, pool jobs).

    The audio role comes first: a block rendered on the message thread (a test, an offline
    host) is the audio thread for as long as it runs. isMessageThread answers the thread's
    identity alone, for the callers that decide by it. */
class TQThreadRole
{
public:
    enum class Role : std::uint8_t { audio, message, other };

    static Role current() noexcept;

    /** True inside a tqk::RealtimeScope. */
    static bool isAudioThread() noexcept;

    /** True on the message manager's thread, and on every thread while there is none. */
    static bool isMessageThread() noexcept;

    /** True while a message manager exists: only then can work be handed to its thread. */
    static bool hasMessageThread() noexcept;

    TQThreadRole() = delete;
};
