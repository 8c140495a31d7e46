#include "TQMidiManager.h"

#include "TQThreadRole.h"
#include "TQMidiLearnManager.h"
#include "TQPerformanceManager.h"
#include "TQRunMode.h"
#include "TQSession.h"
#include "TQTrack.h"
#include "tqkMidiRoom.h"

namespace
{
    enum : std::uint32_t
    {
        learnChannelId = 0xa7456c25, pluginOutputId = 0x2af7578a, rowsId = 0xef52c88a,
        outputsId = 0x38c1af05, importNotesId = 0x27d614f6
    };

    constexpr std::array<std::uint8_t, 8> defaultImportNotes { 24, 25, 26, 27, 28, 29, 30, 31 };

    bool isMessageThread()
    {
        return TQThreadRole::isMessageThread();
    }

    /** True when a filter channel (0 any, 1 to 16) lets the message through; a system
        message has no channel and passes only "any". */
    bool passesChannel (std::uint8_t filter, std::uint8_t status) noexcept
    {
        if (filter == 0)
            return true;

        return status < 0xf0 && (status & 0x0f) + 1 == filter;
    }

    std::uint8_t limitChannel (int channel) noexcept
    {
        return (std::uint8_t) juce::jlimit (1, 16, channel);
    }
}

TQMidiManager::TQMidiManager (TQTracks& owner, TQPerformanceManager& performance, TQMidiLearnManager* learn)
    : manager (owner),
      performanceManager (performance),
      learnManager (learn)
{
    for (size_t i = 0; i < outputs.size(); ++i)
        outputs[i].channel = (std::uint8_t) (i + 1);

    for (auto& m : carriedMidi)
        tqk::reserveMidiMessages (m, carriedMessageCapacity);

    selfRef = this;   // the weak reference's anchor, made here and not on a host thread

    availableInputs = juce::MidiInput::getAvailableDevices();
    availableOutputs = juce::MidiOutput::getAvailableDevices();
    startTimer (pollIntervalMilliseconds);
}

TQMidiManager::~TQMidiManager()
{
    for (auto& slot : outputs)
    {
        std::unique_ptr<OutputSlot::Sender> old;

        {
            const TQRenderLock::ScopedLockType sl (lock);
            old = std::move (slot.sender);
        }

        old.reset();   // outside the lock: the thread may take a while to stop
    }

    stopTimer();
    cancelPendingUpdate();
}

bool TQMidiManager::isPlugin() const
{
    return isRunningAsPlugin();
}

std::uint64_t TQMidiManager::packRows (const std::array<PerformanceRow, 4>& rows) noexcept
{
    std::uint64_t packed = 0;

    for (size_t i = 0; i < rows.size(); ++i)
        packed |= (std::uint64_t) rows[i].channel << (16 * i) | (std::uint64_t) rows[i].octave << (16 * i + 8);

    return packed;
}

//==============================================================================
void TQMidiManager::processIncomingMidi (const juce::MidiMessage& message, int)
{
    const auto* data = message.getRawData();
    const int size = message.getRawDataSize();

    if (size < 1)
        return;

    const auto status = data[0];
    const int kind = status >> 4;

    if ((kind == 0x8 || kind == 0x9) && size >= 3)
    {
        // The rows as last published: the render takes no lock for them.
        const auto packed = renderRows.load();
        decltype (performanceRows) rows;

        for (size_t i = 0; i < rows.size(); ++i)
            rows[i] = { (std::uint8_t) (packed >> (16 * i)), (std::uint8_t) (packed >> (16 * i + 8)) };

        const int note = data[1] & 0x7f;
        const int octave = note / 12;
        const int pitchClass = note % 12;
        int row = -1;

        for (int i = 0; i < (int) rows.size() && row < 0; ++i)
            if (rows[(size_t) i].octave == octave)
                row = i;

        // Rows 0 and 1 use only the first nine keys of their octaves.
        if (row >= 0 && passesChannel (rows[(size_t) row].channel, status) && ! (row <= 1 && pitchClass > 8))
        {
            // A press has velocity / 127; a release of a key that is not down does nothing.
            const int key = row * 12 + pitchClass;
            const int velocity = data[2] & 0x7f;

            if (kind == 0x9 && velocity > 0)
                performanceManager.pressKey (key, (float) velocity / 127.0f);
            else
                performanceManager.releaseKey (key);

            return;
        }
    }

    if (! passesChannel (learnChannel.load(), status))
        return;

    // Only notes and controllers reach MIDI learn; its bindings need no lock of ours, and
    // the actions it runs take the track and processor locks, which come before this one.
    if ((kind == 0x8 || kind == 0x9 || kind == 0xb) && learnManager != nullptr)
        learnManager->handleIncomingMidi (message);
}

void TQMidiManager::takePendingHostMessages (juce::MidiBuffer& hostOut)
{
    const bool plugin = isPlugin();
    const int request = endNotesRequested.exchange (0);

    if (plugin && (request & endHostNotesRequest) != 0)
        endHostNotes (hostOut, 0);

    if ((request & endDeviceNotesRequest) != 0)
    {
        endDeviceNotes();
    }
    else if (anyCarried)
    {
        const TQRenderLock::ScopedTryLockType sl (lock);

        if (sl.isLocked())
            sendCarriedMidi();
    }

    int start1 = 0, size1 = 0, start2 = 0, size2 = 0;
    pendingHostFifo.prepareToRead (pendingHostFifo.getNumReady(), start1, size1, start2, size2);

    for (int part = 0; part < 2; ++part)
    {
        const int start = part == 0 ? start1 : start2;
        const int size = part == 0 ? size1 : size2;

        for (int i = start; i < start + size; ++i)
        {
            const auto word = pendingHostOffs[(size_t) i];
            const std::uint8_t bytes[3] { (std::uint8_t) (word & 0xff), (std::uint8_t) ((word >> 8) & 0xff),
                                          (std::uint8_t) ((word >> 16) & 0xff) };

            if (plugin)
                addToHost (hostOut, bytes, 3, 0);
        }
    }

    pendingHostFifo.finishedRead (size1 + size2);
}

void TQMidiManager::addToHost (juce::MidiBuffer& hostOut, const std::uint8_t* data, int size, int samplePosition)
{
    const int kind = size >= 3 ? data[0] >> 4 : 0;

    if (kind == 0x8 || kind == 0x9)
    {
        const auto note = (size_t) ((data[0] & 0x0f) * 128 + (data[1] & 0x7f));

        if (kind == 0x9 && data[2] != 0)
        {
            if (hostSounding[note] == 255)
                return;   // no count left for its note-off

            ++hostSounding[note];
            ++numHostSounding;
        }
        else
        {
            if (hostSounding[note] == 0)
                return;   // ended already

            --hostSounding[note];
            --numHostSounding;
        }
    }

    hostOut.addEvent (data, size, samplePosition);
}

void TQMidiManager::endHostNotes (juce::MidiBuffer& hostOut, int samplePosition)
{
    for (size_t i = 0; i < hostSounding.size() && numHostSounding > 0; ++i)
    {
        for (; hostSounding[i] > 0; --hostSounding[i], --numHostSounding)
        {
            const std::uint8_t off[3] { (std::uint8_t) (0x80 | (i / 128)), (std::uint8_t) (i % 128), 0 };
            hostOut.addEvent (off, 3, samplePosition);
        }
    }
}

void TQMidiManager::endDeviceNotes()
{
    const TQRenderLock::ScopedTryLockType sl (lock);

    if (! sl.isLocked())
    {
        requestEndOfNotes (endDeviceNotesRequest);
        return;
    }

    sendCarriedMidi();   // a note that waited is ended too

    for (auto& slot : outputs)
        if (slot.sender != nullptr)
            slot.sender->endSoundingNotes();
}

void TQMidiManager::sendCarriedMidi()
{
    if (! anyCarried)
        return;

    const auto now = juce::Time::getMillisecondCounterHiRes();

    for (size_t track = 0; track < carriedMidi.size(); ++track)
    {
        auto& carried = carriedMidi[track];

        if (carried.isEmpty())
            continue;

        if (auto* sender = outputs[track].sender.get())
            sender->queue (carried, now, sampleRate);

        carried.clear();
        carriedBytes[track] = 0;
    }

    anyCarried = false;
}

void TQMidiManager::carryTrackMidi (std::uint8_t track, const juce::MidiBuffer& trackMidi)
{
    auto& carried = carriedMidi[track];
    auto& bytes = carriedBytes[track];
    constexpr auto room = (std::size_t) carriedMessageCapacity * tqk::midiBytesPerShortMessage;

    for (const auto metadata : trackMidi)
    {
        const auto size = sizeof (std::int32_t) + sizeof (std::uint16_t) + (std::size_t) metadata.numBytes;

        if (bytes + size > room)
        {
            // No room to keep them all: whatever sounds at the devices is ended instead.
            requestEndOfNotes (endDeviceNotesRequest);
            break;
        }

        carried.addEvent (metadata.data, metadata.numBytes, 0);
        bytes += size;
        anyCarried = true;
    }
}

void TQMidiManager::endSoundingNotes (juce::MidiBuffer& hostOut, int samplePosition)
{
    if (isPlugin())
        endHostNotes (hostOut, juce::jmax (0, samplePosition));

    endDeviceNotes();
}

void TQMidiManager::sendTrackMidi (std::uint8_t track, const juce::MidiBuffer& trackMidi, juce::MidiBuffer& hostOut, int numSamples)
{
    if (track >= outputs.size() || trackMidi.isEmpty())
        return;

    {
        const TQRenderLock::ScopedTryLockType sl (lock);

        if (sl.isLocked() && carriedMidi[track].isEmpty())
        {
            if (auto* sender = outputs[track].sender.get())
                sender->queue (trackMidi, juce::Time::getMillisecondCounterHiRes(), sampleRate);
        }
        else
        {
            carryTrackMidi (track, trackMidi);   // after the notes that wait already
        }
    }

    if (isPlugin())
    {
        const auto option = pluginMidiOutput.load();

        if (option == allTracksOutput || option == track)
            for (const auto metadata : trackMidi)
                if (metadata.samplePosition >= 0 && metadata.samplePosition < numSamples)
                    addToHost (hostOut, metadata.data, metadata.numBytes, metadata.samplePosition);
    }
}

void TQMidiManager::serveAllNotesOff (juce::MidiBuffer& hostOut, int numSamples)
{
    if (! allNotesOffRequested.load())
        return;

    // Every note sent is ended by its own note-off first. An empty block has no last
    // sample to put them on, and the outputs cannot be reached while the lock is taken
    // elsewhere: the request waits for the next block then.
    const bool plugin = isPlugin();

    if (plugin && numSamples <= 0)
        return;

    {
        const TQRenderLock::ScopedTryLockType sl (lock);

        if (! sl.isLocked())
            return;

        sendCarriedMidi();   // a note that waited is ended too

        for (auto& slot : outputs)
        {
            if (slot.sender != nullptr)
            {
                slot.sender->endSoundingNotes();
                slot.sender->queueNow (juce::MidiMessage::allNotesOff (limitChannel (slot.channel.load())));
            }
        }
    }

    if (plugin)
    {
        endHostNotes (hostOut, numSamples - 1);

        for (int channel = 1; channel <= 16; ++channel)
            hostOut.addEvent (juce::MidiMessage::allNotesOff (channel), numSamples - 1);
    }

    allNotesOffRequested = false;
}

void TQMidiManager::setSampleRate (double rate)
{
    if (! std::isfinite (rate) || rate <= 0.0)
        return;

    const TQRenderLock::ScopedLockType sl (lock);

    if (sampleRate != rate)
        sampleRate = rate;
}

double TQMidiManager::getSampleRate() const
{
    const TQRenderLock::ScopedLockType sl (lock);
    return sampleRate;
}

//==============================================================================
TQMidiManager::NoteOff TQMidiManager::soundingNoteOff (std::uint8_t track)
{
    NoteOff off;
    auto* t = manager.getTrack (track);

    if (t == nullptr)
        return off;

    int channel = 0, noteNumber = 0;

    if (! t->getRender().getSoundingNote (channel, noteNumber))
        return off;

    off.sounding = true;
    off.bytes[0] = (std::uint8_t) (0x80 | ((channel - 1) & 0x0f));
    off.bytes[1] = (std::uint8_t) (noteNumber & 0x7f);
    off.bytes[2] = 0;
    return off;
}

void TQMidiManager::queueHostNoteOff (const std::uint8_t* bytes)
{
    const auto scope = pendingHostFifo.write (1);

    if (scope.blockSize1 < 1)
    {
        requestEndOfNotes (endHostNotesRequest);
        return;
    }

    pendingHostOffs[(size_t) scope.startIndex1] = (std::uint32_t) bytes[0] | ((std::uint32_t) bytes[1] << 8) | ((std::uint32_t) bytes[2] << 16);
}

bool TQMidiManager::setTrackOutputDevice (std::uint8_t track, std::uint8_t deviceNumber)
{
    if (track >= outputs.size())
        return false;

    auto& slot = outputs[track];
    const auto off = soundingNoteOff (track);
    const bool plugin = isPlugin();

    // The device is opened before the lock and the old one closed after it: opening and
    // stopping a sending thread take time that the audio thread must never wait for.
    juce::MidiDeviceInfo info;
    std::unique_ptr<OutputSlot::Sender> opened;

    if (deviceNumber != 0 && deviceNumber <= availableOutputs.size())
    {
        info = availableOutputs.getReference (deviceNumber - 1);

        if (auto output = juce::MidiOutput::openDevice (info.identifier))
            opened = std::make_unique<OutputSlot::Sender> (std::move (output));
    }

    // The new values are swapped in, and the old ones (their strings too) go after the lock.
    std::unique_ptr<OutputSlot::Sender> old;
    const bool ok = opened != nullptr;
    auto device = ok ? info : juce::MidiDeviceInfo();
    juce::String name;   // a choice made here replaces a device remembered from a state

    {
        const TQRenderLock::ScopedLockType sl (lock);

        if (off.sounding && plugin)
            queueHostNoteOff (off.bytes);

        old = std::move (slot.sender);
        slot.sender = std::move (opened);
        std::swap (slot.device, device);
        std::swap (outputNames[track], name);
    }

    old.reset();   // ends the notes it has sounding, sends its last queued messages, stops its thread
    return ok;
}

void TQMidiManager::setTrackOutputChannel (std::uint8_t track, int channel)
{
    if (track >= outputs.size())
        return;

    const auto off = soundingNoteOff (track);
    const TQRenderLock::ScopedLockType sl (lock);

    if (off.sounding)
    {
        if (auto* sender = outputs[track].sender.get())
            sender->queueNow (juce::MidiMessage (off.bytes, 3));

        if (isPlugin())
            queueHostNoteOff (off.bytes);
    }

    outputs[track].channel = limitChannel (channel);
}

void TQMidiManager::setPluginMidiOutputTrack (std::uint8_t option)
{
    if (option > allTracksOutput)
        return;

    const TQRenderLock::ScopedLockType sl (lock);
    pluginMidiOutput = option;

    // The notes of the tracks left out would never get their note-offs.
    requestEndOfNotes (endHostNotesRequest);

    if (option == allTracksOutput)
        allNotesOffRequested = true;
}

void TQMidiManager::setLearnChannel (std::uint8_t channel)
{
    const TQRenderLock::ScopedLockType sl (lock);
    learnChannel = juce::jmin<std::uint8_t> (channel, 16);
}

void TQMidiManager::setPerformanceRowChannel (std::uint8_t row, std::uint8_t channel)
{
    if (row >= performanceRows.size())
        return;

    const TQRenderLock::ScopedLockType sl (lock);
    performanceRows[row].channel = juce::jmin<std::uint8_t> (channel, 16);
    publishRows();
}

void TQMidiManager::setPerformanceRowOctave (std::uint8_t row, std::uint8_t octave)
{
    if (row >= performanceRows.size())
        return;

    const TQRenderLock::ScopedLockType sl (lock);
    performanceRows[row].octave = juce::jmin<std::uint8_t> (octave, 10);
    publishRows();
}

void TQMidiManager::setMidiImportNotes (std::uint8_t track, std::uint8_t note)
{
    if (track >= importNotes.size() || note > 127)
        return;

    {
        const TQRenderLock::ScopedLockType sl (lock);

        if (importNotes[track] == note)
            return;

        importNotes[track] = note;
    }

    listeners.call ([this, track] (Listener& l) { l.midiImportNoteChanged (track, getMidiImportNotes()[track]); });
}

juce::MidiDeviceInfo TQMidiManager::getTrackOutputDevice (std::uint8_t track) const
{
    const TQRenderLock::ScopedLockType sl (lock);
    return track < outputs.size() ? outputs[track].device : juce::MidiDeviceInfo();
}

bool TQMidiManager::isTrackOutputOpen (std::uint8_t track) const
{
    const TQRenderLock::ScopedLockType sl (lock);
    return track < outputs.size() && outputs[track].sender != nullptr;
}

std::uint8_t TQMidiManager::getTrackOutputChannel (std::uint8_t track) const noexcept
{
    return track < outputs.size() ? outputs[track].channel.load() : (std::uint8_t) 1;
}

TQMidiManager::PerformanceRow TQMidiManager::getPerformanceRow (std::uint8_t row) const
{
    const TQRenderLock::ScopedLockType sl (lock);
    return row < performanceRows.size() ? performanceRows[row] : PerformanceRow();
}

std::array<std::uint8_t, 8> TQMidiManager::getMidiImportNotes() const
{
    const TQRenderLock::ScopedLockType sl (lock);
    return importNotes;
}

//==============================================================================
void TQMidiManager::timerCallback()
{
    updateDeviceLists (juce::MidiInput::getAvailableDevices(), juce::MidiOutput::getAvailableDevices());
}

void TQMidiManager::updateDeviceLists (const juce::Array<juce::MidiDeviceInfo>& inputs,
                                       const juce::Array<juce::MidiDeviceInfo>& outputList)
{
    // An empty list is never stored: the caches keep the last devices seen. Open outputs
    // stay open whatever the lists say.
    if (! inputs.isEmpty() && inputs != availableInputs)
    {
        availableInputs = inputs;
        listeners.call ([] (Listener& l) { l.midiInputsChanged(); });
    }

    if (! outputList.isEmpty() && outputList != availableOutputs)
    {
        availableOutputs = outputList;
        listeners.call ([] (Listener& l) { l.midiOutputsChanged(); });
    }
}

//==============================================================================
void TQMidiManager::saveState (tqk::Writer& w)
{
    // Copied under the lock (plain values and shared strings), written after it: the
    // writer allocates.
    std::array<StoredOutput, 8> stored;
    decltype (performanceRows) rows;
    decltype (importNotes) notes;

    {
        const TQRenderLock::ScopedLockType sl (lock);

        for (size_t i = 0; i < outputs.size(); ++i)
        {
            // The open device's name, or the one remembered from a state whose device is absent.
            const auto& slot = outputs[i];
            stored[i] = { slot.device.name.isNotEmpty() ? slot.device.name : outputNames[i], slot.channel.load() };
        }

        rows = performanceRows;
        notes = importNotes;
    }

    w.write (learnChannelId, learnChannel.load());

    if (isPlugin())
        w.write (pluginOutputId, pluginMidiOutput.load());

    w.writeList (rowsId, [&rows] (size_t i) { return std::make_tuple (rows[i].channel, rows[i].octave); }, rows.size());
    w.writeList (outputsId, [&stored] (size_t i) { return std::make_tuple (stored[i].name, stored[i].channel); }, stored.size());
    w.writeRaw (importNotesId, notes);
}

void TQMidiManager::loadState (tqk::Reader& r)
{
    try
    {
        // 1. The track outputs (required): each channel at once, the devices by name among
        //    the outputs present now. Devices open on the message thread.
        std::array<StoredOutput, 8> stored;
        int count = 0;

        r.readList<std::tuple<juce::String, std::uint8_t>> (outputsId, [&] (size_t i, const auto& item)
        {
            if (i >= stored.size())
                return;

            stored[i] = { std::get<0> (item), limitChannel (std::get<1> (item)) };
            count = (int) i + 1;
        });

        for (int i = 0; i < count; ++i)
            outputs[(size_t) i].channel = stored[(size_t) i].channel;

        if (isMessageThread())
        {
            applyStoredOutputs (stored, count);
        }
        else
        {
            juce::MessageManager::callAsync ([self = selfRef, stored, count]
            {
                if (auto* m = self.get())
                    m->applyStoredOutputs (stored, count);
            });
        }

        // 2. The learn channel.
        setLearnChannel (r.readOr (learnChannelId, (std::uint8_t) 0));

        // 3. The performance rows (required).
        std::array<PerformanceRow, 4> readRows;

        {
            const TQRenderLock::ScopedLockType sl (lock);
            readRows = performanceRows;
        }

        r.readList<std::tuple<std::uint8_t, std::uint8_t>> (rowsId, [&readRows] (size_t i, const auto& item)
        {
            if (i < readRows.size())
                readRows[i] = { juce::jmin<std::uint8_t> (std::get<0> (item), 16), juce::jmin<std::uint8_t> (std::get<1> (item), 10) };
        });

        {
            const TQRenderLock::ScopedLockType sl (lock);
            performanceRows = readRows;
            publishRows();
        }

        // 4. The import notes.
        auto notes = defaultImportNotes;
        r.readRawIfPresent (importNotesId, notes);

        for (auto& n : notes)
            n = juce::jmin<std::uint8_t> (n, 127);

        {
            const TQRenderLock::ScopedLockType sl (lock);
            importNotes = notes;
        }

        // 5. The plug-in option; a state without it sends track 1 only.
        if (isPlugin())
        {
            const auto option = r.readOr (pluginOutputId, (std::uint8_t) 0);
            pluginMidiOutput = option <= allTracksOutput ? option : (std::uint8_t) 0;
        }
    }
    catch (const std::exception&)
    {
    }

    // The notes of the state before end, wherever they went.
    requestEndOfNotes (endHostNotesRequest | endDeviceNotesRequest);

    // Always announced, and always later, also after a damaged element.
    triggerAsyncUpdate();
}

void TQMidiManager::applyStoredOutputs (const std::array<StoredOutput, 8>& stored, int count)
{
    for (int i = 0; i < count && i < (int) outputs.size(); ++i)
    {
        const auto& name = stored[(size_t) i].name;

        if (name.isEmpty())
            continue;

        int found = -1;

        for (int d = 0; d < availableOutputs.size() && found < 0; ++d)
            if (availableOutputs.getReference (d).name == name)
                found = d;

        if (found >= 0)
        {
            setTrackOutputDevice ((std::uint8_t) i, (std::uint8_t) juce::jmin (255, found + 1));
        }
        else
        {
            // Not here now: the slot keeps its device, and the name is kept for the next save
            // (the name it had goes after the lock).
            auto kept = name;
            const TQRenderLock::ScopedLockType sl (lock);

            if (outputs[(size_t) i].sender == nullptr)
                std::swap (outputNames[(size_t) i], kept);
        }

        // The channel read with it stands, also after the device change.
        outputs[(size_t) i].channel = stored[(size_t) i].channel;
    }
}

void TQMidiManager::handleAsyncUpdate()
{
    listeners.call ([] (Listener& l) { l.midiStateLoaded(); });
}

//==============================================================================
int TQMidiManager::noteNumberFromName (const juce::String& text)
{
    static const char* const names[] = { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B",
                                         "", "Db", "", "Eb", "", "", "Gb", "", "Ab", "", "Bb" };

    int i = 0;
    const int length = text.length();

    while (i < length && ! (juce::CharacterFunctions::isDigit (text[i]) || text[i] == '-'))
        ++i;

    // A leading digit or minus sign is a plain number; a text without either, the empty one
    // too, is a note name in the default octave.
    if (i == 0 && length > 0)
        return text.getIntValue();

    int octave = 3;
    juce::String name = text;

    if (i < length)
    {
        octave = text.substring (i).getIntValue() + 2;
        name = text.substring (0, i);
    }

    name = name.trim();
    int index = -1;

    for (int n = 0; n < (int) std::size (names) && index < 0; ++n)
        if (name.equalsIgnoreCase (names[n]))
            index = n;

    return index % 12 + 12 * octave;
}

juce::String TQMidiManager::noteName (int note)
{
    static const char* const names[] = { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" };

    if (! juce::isPositiveAndBelow (note, 128))
        return {};

    return juce::String (names[note % 12]) + juce::String (note / 12 - 2);
}
