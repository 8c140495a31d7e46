#include "TQMidiOutputSlot.h"

TQMidiOutputSlot::Sender::Sender (std::unique_ptr<juce::MidiOutput> out)
    : juce::Thread ("MIDI output"),
      output (std::move (out))
{
    startThread();
}

TQMidiOutputSlot::Sender::~Sender()
{
    stopThread (5000);

    // Whatever the thread left (note-offs of a flush among them) still reaches the device.
    sendDue (true);
}

void TQMidiOutputSlot::Sender::push (const std::uint8_t* data, int size, double due) noexcept
{
    if (size <= 0 || size > 3)
        return;

    const juce::SpinLock::ScopedLockType sl (producerLock);

    if (fifo.getFreeSpace() < 1)
    {
        dropped.fetch_add (1);
        return;
    }

    const auto scope = fifo.write (1);
    auto& e = events[(size_t) scope.startIndex1];
    e.due = due;
    e.size = (std::uint8_t) size;
    std::memcpy (e.bytes, data, (size_t) size);
}

void TQMidiOutputSlot::Sender::queue (const juce::MidiBuffer& buffer, double startMs, double sampleRate) noexcept
{
    const double msPerSample = sampleRate > 0.0 ? 1000.0 / sampleRate : 0.0;

    for (const auto metadata : buffer)
        push (metadata.data, metadata.numBytes, startMs + metadata.samplePosition * msPerSample);
}

void TQMidiOutputSlot::Sender::queueNow (const juce::MidiMessage& message) noexcept
{
    push (message.getRawData(), message.getRawDataSize(), 0.0);
}

void TQMidiOutputSlot::Sender::sendDue (bool everything)
{
    const double now = juce::Time::getMillisecondCounterHiRes();

    // In queue order: a block's notes come in time order, and a later block's after them.
    for (;;)
    {
        int start1 = 0, size1 = 0, start2 = 0, size2 = 0;
        fifo.prepareToRead (1, start1, size1, start2, size2);

        if (size1 < 1)
            return;

        const auto& e = events[(size_t) start1];

        if (! everything && e.due > now)
            return;

        if (output != nullptr)
            output->sendMessageNow (juce::MidiMessage (e.bytes, e.size));

        fifo.finishedRead (1);
    }
}

void TQMidiOutputSlot::Sender::run()
{
    while (! threadShouldExit())
    {
        sendDue (false);
        wait (1);
    }
}
