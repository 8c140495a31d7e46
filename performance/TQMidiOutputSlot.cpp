#include "TQMidiOutputSlot.h"

#include <cerrno>
#include <cmath>
#include <ctime>

namespace
{
    /** The note of a note-on (velocity above 0) or note-off as an index of channel and note, or -1. */
    int noteIndex (const std::uint8_t* data, int size, bool& on) noexcept
    {
        if (size < 3)
            return -1;

        const int kind = data[0] >> 4;

        if (kind != 0x8 && kind != 0x9)
            return -1;

        on = kind == 0x9 && data[2] != 0;
        return (data[0] & 0x0f) * 128 + (data[1] & 0x7f);
    }
}

//==============================================================================
bool TQMidiOutputSlot::Queue::write (const std::uint8_t* data, int size, double due) noexcept
{
    const auto scope = fifo.write (1);

    if (scope.blockSize1 < 1)
        return false;

    auto& e = events[(size_t) scope.startIndex1];
    e.due = due;
    e.size = (std::uint8_t) size;
    std::memcpy (e.bytes, data, (size_t) size);
    return true;
}

bool TQMidiOutputSlot::Queue::push (const std::uint8_t* data, int size, double due) noexcept
{
    if (size <= 0 || size > 3)
        return true;   // not a short message: nothing to queue

    bool on = false;
    const int note = noteIndex (data, size, on);
    const int free = fifo.getFreeSpace();

    if (note >= 0 && ! on)
    {
        if (sounding[(size_t) note] == 0)
            return true;   // ended already (or never started here)

        // Its place was kept.
        if (! write (data, size, due))
            return false;

        --sounding[(size_t) note];
        --numSounding;
        return true;
    }

    // Anything else leaves the places of the sounding notes' note-offs free; a note-on
    // also keeps one for its own note-off.
    const int needed = numSounding + (note >= 0 ? 2 : 1);

    if (free < needed || (note >= 0 && sounding[(size_t) note] == 255))
        return false;

    if (! write (data, size, due))
        return false;

    if (note >= 0)
    {
        ++sounding[(size_t) note];
        ++numSounding;
    }

    return true;
}

void TQMidiOutputSlot::Queue::endSoundingNotes() noexcept
{
    for (int i = 0; i < (int) sounding.size() && numSounding > 0; ++i)
    {
        while (sounding[(size_t) i] > 0)
        {
            const std::uint8_t off[3] { (std::uint8_t) (0x80 | (i / 128)), (std::uint8_t) (i % 128), 0 };

            if (! push (off, 3, 0.0))
                return;   // cannot happen: each has its place
        }
    }
}

const TQMidiOutputSlot::Queue::Event* TQMidiOutputSlot::Queue::front() const noexcept
{
    int start1 = 0, size1 = 0, start2 = 0, size2 = 0;
    fifo.prepareToRead (1, start1, size1, start2, size2);
    return size1 < 1 ? nullptr : &events[(size_t) start1];
}

void TQMidiOutputSlot::Queue::pop() noexcept
{
    fifo.finishedRead (1);
}

//==============================================================================
TQMidiOutputSlot::Sender::Sender (std::unique_ptr<juce::MidiOutput> out)
    : juce::Thread ("MIDI output"),
      output (std::move (out))
{
   #if JUCE_LINUX
    ::sem_init (&wakeSignal, 0, 0);
   #endif
    startThread();
}

TQMidiOutputSlot::Sender::~Sender()
{
    signalThreadShouldExit();
    wake();
    stopThread (5000);

    // No note stays on at a device that goes; whatever the thread left still reaches it.
    endSoundingNotes();
    sendDue (true);
   #if JUCE_LINUX
    ::sem_destroy (&wakeSignal);
   #endif
}

void TQMidiOutputSlot::Sender::push (const std::uint8_t* data, int size, double due) noexcept
{
    if (! events.push (data, size, due))
        dropped.fetch_add (1);
}

void TQMidiOutputSlot::Sender::wakeIfIdle() noexcept
{
    // The thread announces that it is idle before it looks at the queue a last time, so
    // either it sees what was just queued or the flag is seen here.
    if (idle.load())
        wake();
}

void TQMidiOutputSlot::Sender::wake() noexcept
{
   #if JUCE_LINUX
    ::sem_post (&wakeSignal);
   #else
    notify();
   #endif
}

void TQMidiOutputSlot::Sender::sleepUntilWoken (int milliseconds) noexcept
{
   #if JUCE_LINUX
    timespec until {};
    ::clock_gettime (CLOCK_MONOTONIC, &until);
    until.tv_sec += milliseconds / 1000;
    until.tv_nsec += (long) (milliseconds % 1000) * 1000000L;

    if (until.tv_nsec >= 1000000000L)
    {
        ++until.tv_sec;
        until.tv_nsec -= 1000000000L;
    }

    while (::sem_clockwait (&wakeSignal, CLOCK_MONOTONIC, &until) != 0 && errno == EINTR) {}

    // Wakes that came while the thread was busy are all answered by the look that follows.
    while (::sem_trywait (&wakeSignal) == 0) {}
   #else
    wait (milliseconds);
   #endif
}

void TQMidiOutputSlot::Sender::queue (const juce::MidiBuffer& buffer, double startMs, double sampleRate) noexcept
{
    const double msPerSample = sampleRate > 0.0 ? 1000.0 / sampleRate : 0.0;

    for (const auto metadata : buffer)
        push (metadata.data, metadata.numBytes, startMs + metadata.samplePosition * msPerSample);

    wakeIfIdle();
}

void TQMidiOutputSlot::Sender::queueNow (const juce::MidiMessage& message) noexcept
{
    push (message.getRawData(), message.getRawDataSize(), 0.0);
    wakeIfIdle();
}

void TQMidiOutputSlot::Sender::endSoundingNotes() noexcept
{
    events.endSoundingNotes();
    wakeIfIdle();
}

double TQMidiOutputSlot::Sender::sendDue (bool everything)
{
    const double now = juce::Time::getMillisecondCounterHiRes();

    // In queue order: a block's notes come in time order, and a later block's after them.
    while (const auto* e = events.front())
    {
        if (! everything && e->due > now)
            return e->due - now;

        if (output != nullptr)
            output->sendMessageNow (juce::MidiMessage (e->bytes, e->size));

        events.pop();
        sent.fetch_add (1);
    }

    return -1.0;
}

void TQMidiOutputSlot::Sender::run()
{
    // An idle wait still ends now and then, so that no wait is unbounded.
    constexpr int idleWaitMilliseconds = 1000;

    while (! threadShouldExit())
    {
        wakeUps.fetch_add (1);
        const double untilNext = sendDue (false);

        if (untilNext >= 0.0)
        {
            sleepUntilWoken (juce::jmax (1, (int) std::ceil (untilNext)));
            continue;
        }

        idle = true;

        if (events.front() == nullptr && ! threadShouldExit())
            sleepUntilWoken (idleWaitMilliseconds);

        idle = false;
    }
}
