#pragma once

#include <juce_audio_devices/juce_audio_devices.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#if JUCE_LINUX
 #include <semaphore.h>
#endif

/** One track's MIDI output: the device, the channel its notes are built on, and the open
    output with its sending thread.

    The audio thread never talks to a device: it queues the block's notes, stamped with the
    time they are due, into a fixed queue that the slot's own thread empties onto the
    device. Queuing neither allocates nor waits. */
class TQMidiOutputSlot
{
public:
    /** The fixed queue of one device's messages, in the order they were queued. It counts
        the notes it took whose note-off it has not taken yet, per channel and note, and
        keeps a place for each of those note-offs: when room runs out a new note-on is
        refused first, and the note-off of a note it let through always finds room. A
        note-off of a note that is not sounding has nothing to end and is left out.

        Producers are serialised by the caller; one consumer reads. */
    class Queue
    {
    public:
        static constexpr int capacity = 4096;

        struct Event
        {
            double due = 0.0;
            std::uint8_t size = 0;
            std::uint8_t bytes[3] {};
        };

        /** False when the message found no room. */
        bool push (const std::uint8_t* data, int size, double due) noexcept;

        /** A note-off, due at once, for every note still sounding; nothing is sounding after it. */
        void endSoundingNotes() noexcept;

        /** The oldest message, or null when the queue is empty (consumer). */
        const Event* front() const noexcept;
        void pop() noexcept;

        int getNumSounding() const noexcept   { return numSounding; }
        int getNumQueued() const noexcept     { return fifo.getNumReady(); }

    private:
        bool write (const std::uint8_t* data, int size, double due) noexcept;

        juce::AbstractFifo fifo { capacity };
        std::array<Event, capacity> events;
        std::array<std::uint8_t, 16 * 128> sounding {};   // producers only
        int numSounding = 0;
    };

    /** An open device and the thread that sends to it; made and destroyed on the message thread.

        The thread sleeps until the oldest queued message is due; with nothing queued it
        sleeps until a producer wakes it. Waking it neither allocates nor takes a lock that
        the thread holds for longer than a wake-up: a producer signals only when the thread
        waits with an empty queue; on Linux through a semaphore, whose post takes no lock at
        all (juce::Thread::notify takes a mutex that the waiting thread takes too). */
    class Sender : private juce::Thread
    {
    public:
        static constexpr int capacity = Queue::capacity;

        /** Starts sending to the output. */
        explicit Sender (std::unique_ptr<juce::MidiOutput> output);

        /** Ends every note the device still has sounding, sends what is still queued, then
            stops the thread (waiting at most 5000 ms) and closes the device. */
        ~Sender() override;

        /** Queues the short messages of a block, each due at startMs plus its sample
            position at the rate; a full queue refuses note-ons before note-offs.

            The queuing calls take no lock: one thread queues at a time (the MIDI manager
            queues only inside its own lock, which the render only tries), while the sending
            thread reads. */
        void queue (const juce::MidiBuffer& buffer, double startMs, double sampleRate) noexcept;

        /** Queues one short message to go out at once (one producer at a time). */
        void queueNow (const juce::MidiMessage& message) noexcept;

        /** Queues a note-off for every note the device has sounding (one producer at a time). */
        void endSoundingNotes() noexcept;

        /** Messages dropped because the queue was full. */
        int getNumDropped() const noexcept   { return dropped.load(); }

        /** Messages still waiting to be sent. */
        int getNumQueued() const noexcept    { return events.getNumQueued(); }

        /** How often the sending thread has woken so far (for diagnostics and tests). */
        int getNumWakeUps() const noexcept   { return wakeUps.load(); }

        /** Messages the sending thread has taken from the queue and sent so far. */
        int getNumSent() const noexcept      { return sent.load(); }

    private:
        void push (const std::uint8_t* data, int size, double due) noexcept;
        void wakeIfIdle() noexcept;
        void wake() noexcept;
        void sleepUntilWoken (int milliseconds) noexcept;   // until the time passes or a producer wakes it

        /** Sends what is due (or everything); the milliseconds until the next queued message
            is due, or -1 with nothing left. */
        double sendDue (bool everything);
        void run() override;

        std::unique_ptr<juce::MidiOutput> output;
        Queue events;
        std::atomic<int> dropped { 0 };
        std::atomic<bool> idle { false };   // the thread waits with nothing queued
        std::atomic<int> wakeUps { 0 };
        std::atomic<int> sent { 0 };
       #if JUCE_LINUX
        sem_t wakeSignal;
       #endif

        JUCE_DECLARE_NON_COPYABLE (Sender)
    };

    /** The device's name and identifier; both empty without a device (message thread). */
    juce::MidiDeviceInfo device;

    /** The channel byte of the track's notes, 1 to 16 (read by the render without a lock). */
    std::atomic<std::uint8_t> channel { 1 };

    /** The open output, or null; swapped under the MIDI manager's lock. */
    std::unique_ptr<Sender> sender;
};
