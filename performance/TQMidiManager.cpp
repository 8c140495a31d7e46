#include "TQMidiManager.h"

#include "TQRunMode.h"


TQMidiManager::TQMidiManager (TQSession& owner)
    : manager (owner)
{
    for (size_t i = 0; i < outputs.size(); ++i)
        outputs[i].channel = (std::uint8_t) (i + 1);
}

void TQMidiManager::processIncomingMidi (const juce::MidiMessage&, int)
{
    const juce::ScopedLock sl (lock);
    juce::ignoreUnused (manager);
}

namespace
{
    enum : std::uint32_t
    {
        learnChannelId = 0xa7456c25, pluginOutputId = 0x2af7578a, rowsId = 0xef52c88a,
        outputsId = 0x38c1af05, importNotesId = 0x27d614f6
    };
}

void TQMidiManager::saveState (tqk::Writer& w)
{
    const juce::ScopedLock sl (lock);
    w.write (learnChannelId, learnChannel.load());

    if (isRunningAsPlugin())
        w.write (pluginOutputId, pluginMidiOutput.load());

    w.writeList (rowsId, [this] (size_t i) { return std::make_tuple (performanceRows[i].channel, performanceRows[i].octave); },
                 performanceRows.size());
    w.writeList (outputsId, [this] (size_t i)
    {
        // The open device's name, or the one remembered from a state whose device is absent.
        const auto& slot = outputs[i];
        return std::make_tuple (slot.output != nullptr ? slot.device.name : outputNames[i], slot.channel.load());
    }, outputs.size());
    w.writeRaw (importNotesId, importNotes);
}

void TQMidiManager::loadState (tqk::Reader& r)
{
    try
    {
        auto names = outputNames;
        std::array<std::uint8_t, 8> channels {};

        for (size_t i = 0; i < outputs.size(); ++i)
            channels[i] = outputs[i].channel;

        r.readList<std::tuple<juce::String, std::uint8_t>> (outputsId, [&] (size_t i, const auto& item)
        {
            if (i < names.size())
            {
                names[i] = std::get<0> (item);
                channels[i] = (std::uint8_t) juce::jlimit (1, 16, (int) std::get<1> (item));
            }
        });

        const auto learn = r.readOr (learnChannelId, (std::uint8_t) 0);
        auto rows = performanceRows;

        r.readList<std::tuple<std::uint8_t, std::uint8_t>> (rowsId, [&rows] (size_t i, const auto& item)
        {
            if (i < rows.size())
                rows[i] = { (std::uint8_t) juce::jmin (16, (int) std::get<0> (item)), (std::uint8_t) juce::jmin (10, (int) std::get<1> (item)) };
        });

        std::array<std::uint8_t, 8> notes { 24, 25, 26, 27, 28, 29, 30, 31 };
        r.readRawIfPresent (importNotesId, notes);

        for (auto& n : notes)
            n = (std::uint8_t) juce::jmin (127, (int) n);

        const auto pluginOutput = r.readOr (pluginOutputId, (std::uint8_t) 0);

        const juce::ScopedLock sl (lock);
        outputNames = names;

        for (size_t i = 0; i < outputs.size(); ++i)
            outputs[i].channel = channels[i];

        learnChannel = (std::uint8_t) juce::jmin (16, (int) learn);
        performanceRows = rows;
        importNotes = notes;

        if (isRunningAsPlugin())
            pluginMidiOutput = (std::uint8_t) juce::jmin ((int) allTracksOutput, (int) pluginOutput);
    }
    catch (const tqk::SerializationError&)
    {
    }
}
