#pragma once

#include "TQMidiOutputSlot.h"
#include "TQRenderLock.h"
#include "tqkListenerList.h"
#include "tqkReader.h"
#include "tqkWriter.h"

#include <juce_audio_devices/juce_audio_devices.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>

class TQMidiLearnManager;
class TQPerformanceManager;
class TQTracks;

/** The program's MIDI devices and the host's MIDI ports: the cached device lists (polled
    every two seconds), one output per track with its channel, the message that the plug-ins
    owe the host, the plug-in's choice of which tracks' notes reach the host, the four rows of
    performance keys, the MIDI-learn channel and the MIDI import notes.

    Threads: devices are opened and closed on the message thread, outside the lock; the audio
    thread routes the incoming MIDI and queues the tracks' notes, and only ever tries the lock,
    for short, allocation-free work that other threads also keep short: what it could not do
    because the lock was taken waits for the next block (a track's notes in a buffer of the
    render's own, an all-notes-off or an end of the devices' notes as a request). The lock is a render lock
    of the midi rank: nothing of the render's other locks is taken inside it, nothing inside
    it allocates or notifies, and it is never held while a key is performed. */
class TQMidiManager : private juce::Timer,
                      private juce::AsyncUpdater
{
public:
    using OutputSlot = TQMidiOutputSlot;

    class Listener
    {
    public:
        /** Calls that can wait for the message thread at once (see tqk::ListenerList): the
            device lists, the stored state and each track's import note. */
        static constexpr int queuedCallCapacity = 32;

        virtual ~Listener() = default;
        virtual void midiInputsChanged() {}
        virtual void midiOutputsChanged() {}
        /** After every state load, on the message thread. */
        virtual void midiStateLoaded() {}
        virtual void midiImportNoteChanged (std::uint8_t /*track*/, std::uint8_t /*note*/) {}
    };

    struct PerformanceRow
    {
        std::uint8_t channel = 0;   // 0 any, 1 to 16
        std::uint8_t octave = 3;    // note / 12
    };

    static constexpr std::uint8_t allTracksOutput = 8;
    static constexpr int pollIntervalMilliseconds = 2000;

    /** Where the state element lives: directly under the root of the host state, and in
        the standalone program's state file. */
    enum : std::uint32_t { hostStateElementId = 0x667abd64, standaloneStateElementId = 0xef98a0fb };

    /** Reads the system's device lists and starts polling them (message thread). The
        performance keys go to the performance manager's keyboard state, the other notes
        and the controllers to the learn manager (null: dropped). */
    TQMidiManager (TQTracks& owner, TQPerformanceManager& performance, TQMidiLearnManager* learn);

    /** Closes every open output, then stops polling. */
    ~TQMidiManager() override;

    //==============================================================================
    // Audio thread, in this order within a block.

    /** Routes one incoming message: a note of a performance row to its key, anything else
        that passes the learn channel to MIDI learn. */
    void processIncomingMidi (const juce::MidiMessage& message, int samplePosition = 0);

    /** Note-offs owed to the host that can wait for the next block. */
    static constexpr int pendingHostNoteOffCapacity = 64;

    /** The most messages of its own that one block adds to the host's buffer besides the
        tracks' notes: the owed note-offs, the note-offs of a flush of the sounding notes
        and an all-notes-off for each channel. */
    static constexpr int maxOwnHostMessagesPerBlock = pendingHostNoteOffCapacity + 128 + 16;

    /** At the start of a block: serves a request to end every sounding note (the host's
        at position 0, and the devices'), then, in the plug-ins, adds the note-offs owed to
        the host at position 0. */
    void takePendingHostMessages (juce::MidiBuffer& hostOut);

    /** After a track rendered notes: queues them to the track's output (with the lock taken
        elsewhere they wait, in order, for a later block) and, in the plug-ins, copies those
        inside the block to the host when the option takes that track. */
    void sendTrackMidi (std::uint8_t track, const juce::MidiBuffer& trackMidi, juce::MidiBuffer& hostOut, int numSamples);

    /** At the end of every block: serves an all-notes-off request, which also ends every
        sounding note (with the lock taken elsewhere, the request waits for the next block). */
    void serveAllNotesOff (juce::MidiBuffer& hostOut, int numSamples);

    /** Ends every note sent and not yet ended: at the host (plug-ins) with note-offs at the
        sample position, and at each open device (the transport stopped). */
    void endSoundingNotes (juce::MidiBuffer& hostOut, int samplePosition);

    /** The rate of the sample positions of the tracks' notes (prepare-to-play). */
    void setSampleRate (double rate);

    //==============================================================================
    // Message thread.

    /** Device number 1-based into the output list, 0 none: the sounding note is ended at
        the host, the old output ends its notes and closes, and the new one opens. False
        when no device was opened. */
    bool setTrackOutputDevice (std::uint8_t track, std::uint8_t deviceNumber);

    /** 1 to 16; the sounding note is ended on the old channel first. */
    void setTrackOutputChannel (std::uint8_t track, int channel);

    /** Plug-ins: 0 to 7 one track, 8 all tracks. The next block ends every note sent to
        the host before it. */
    void setPluginMidiOutputTrack (std::uint8_t option);

    void setLearnChannel (std::uint8_t channel);
    void setPerformanceRowChannel (std::uint8_t row, std::uint8_t channel);
    void setPerformanceRowOctave (std::uint8_t row, std::uint8_t octave);
    void setMidiImportNotes (std::uint8_t track, std::uint8_t note);

    /** The settings page's "Panic": the next block sends all notes off. */
    void requestAllNotesOff() noexcept   { allNotesOffRequested = true; }

    /** Takes new device lists: a list that differs and is not empty replaces the cache and
        is announced; an empty one is ignored. The poll hands in the system's lists. */
    void updateDeviceLists (const juce::Array<juce::MidiDeviceInfo>& inputs, const juce::Array<juce::MidiDeviceInfo>& outputs);

    const juce::Array<juce::MidiDeviceInfo>& getAvailableInputs() const noexcept    { return availableInputs; }
    const juce::Array<juce::MidiDeviceInfo>& getAvailableOutputs() const noexcept   { return availableOutputs; }

    juce::MidiDeviceInfo getTrackOutputDevice (std::uint8_t track) const;
    bool isTrackOutputOpen (std::uint8_t track) const;
    std::uint8_t getTrackOutputChannel (std::uint8_t track) const noexcept;
    std::uint8_t getPluginMidiOutputTrack() const noexcept   { return pluginMidiOutput.load(); }
    std::uint8_t getLearnChannel() const noexcept            { return learnChannel.load(); }
    PerformanceRow getPerformanceRow (std::uint8_t row) const;
    std::array<std::uint8_t, 8> getMidiImportNotes() const;
    double getSampleRate() const;

    //==============================================================================
    /** The settings inside the state element's open container. The device of a track is
        stored by name; the plug-in option only by the plug-ins. */
    void saveState (tqk::Writer& writer);

    /** Applies a state element step by step: the track outputs (required), the learn
        channel, the performance rows (required), the import notes and, in the plug-ins, the
        option. A damaged or missing element ends the load there, keeping what it applied;
        every value is brought into range. The next block ends every sounding note.
        Announces midiStateLoaded afterwards, always. */
    void loadState (tqk::Reader& reader);

    /** A note as typed into a note stepper ("C1" 36, "Db1" 37, "60" 60) and the name the
        steppers show for 0 to 127 ("" above). */
    static int noteNumberFromName (const juce::String& text);
    static juce::String noteName (int note);

    void addListener (Listener* l)      { listeners.add (l); }
    void removeListener (Listener* l)   { listeners.remove (l); }

    /** True from a request to end every note until a block has served it. */
    bool isAllNotesOffRequested() const noexcept   { return allNotesOffRequested.load(); }

private:
    /** The tests' one way to the lock (to stand for a busy thread) and to a track's output. */
    friend struct TQMidiManagerTestAccess;

    // Read by the render; written through the setters.
    std::atomic<bool> allNotesOffRequested { false };
    std::atomic<std::uint8_t> pluginMidiOutput { allTracksOutput };
    std::atomic<std::uint8_t> learnChannel { 0 };
    std::array<OutputSlot, 8> outputs;
    std::array<std::uint8_t, 8> importNotes { 24, 25, 26, 27, 28, 29, 30, 31 };   // under the lock

    TQRenderLock lock { TQRenderLock::Rank::midi };   // the slots' outputs, the rows, the import notes, the rate

    struct NoteOff
    {
        bool sounding = false;
        std::uint8_t bytes[3] {};
    };

    /** The note-off of a track's sounding note. The track keeps its note: the note-off it
        sends later finds the note ended and goes nowhere, while a note it has rendered but
        not yet handed over is still ended by it. */
    NoteOff soundingNoteOff (std::uint8_t track);

    /** Queues a note-off for the host (under the lock); with the queue full, the next block
        ends every note at the host instead, so that none is lost. */
    void queueHostNoteOff (const std::uint8_t* bytes);

    /** Audio thread: a message for the host, counting the notes; a note-off of a note that
        is not sounding there is left out. */
    void addToHost (juce::MidiBuffer& hostOut, const std::uint8_t* data, int size, int samplePosition);
    void endHostNotes (juce::MidiBuffer& hostOut, int samplePosition);

    /** Audio thread: ends the notes at every open device, or, with the lock taken elsewhere,
        asks the next block to. */
    void endDeviceNotes();

    /** Audio thread, under the lock: queues the notes that waited for it to their outputs. */
    void sendCarriedMidi();

    /** Audio thread, the lock taken elsewhere: keeps a track's notes for a later block, at
        position 0 in their order. With no room left the notes are dropped and every device's
        notes are ended instead, so that none is left sounding. */
    void carryTrackMidi (std::uint8_t track, const juce::MidiBuffer& trackMidi);

    enum : int { endHostNotesRequest = 1, endDeviceNotesRequest = 2 };
    void requestEndOfNotes (int what) noexcept   { endNotesRequested.fetch_or (what); }

    bool isPlugin() const;

    void timerCallback() override;
    void handleAsyncUpdate() override;

    struct StoredOutput
    {
        juce::String name;
        std::uint8_t channel = 1;
    };

    void applyStoredOutputs (const std::array<StoredOutput, 8>& stored, int count);

    TQTracks& manager;
    TQPerformanceManager& performanceManager;
    TQMidiLearnManager* learnManager;

    std::array<PerformanceRow, 4> performanceRows { { { 0, 3 }, { 0, 4 }, { 0, 5 }, { 0, 6 } } };

    // The rows as the render reads them without the lock: two bytes a row (channel, octave),
    // written under the lock whenever a row changes.
    std::atomic<std::uint64_t> renderRows { packRows (performanceRows) };
    static std::uint64_t packRows (const std::array<PerformanceRow, 4>& rows) noexcept;
    void publishRows() noexcept   { renderRows.store (packRows (performanceRows)); }
    double sampleRate = 44100.0;

    // Note-offs owed to the host: written under the lock, read by the audio thread. Each
    // entry holds the three bytes of one note-off.
    juce::AbstractFifo pendingHostFifo { pendingHostNoteOffCapacity };
    std::array<std::uint32_t, pendingHostNoteOffCapacity> pendingHostOffs {};
    std::atomic<int> endNotesRequested { 0 };

    // Audio thread only (sized by the constructor): each track's notes that are waiting for
    // the lock, and the bytes they take.
    static constexpr int carriedMessageCapacity = 512;
    std::array<juce::MidiBuffer, 8> carriedMidi;
    std::array<std::size_t, 8> carriedBytes {};
    bool anyCarried = false;

    // Audio thread only: the notes the host has had a note-on for and no note-off yet.
    std::array<std::uint8_t, 16 * 128> hostSounding {};
    int numHostSounding = 0;

    // Message thread only.
    juce::Array<juce::MidiDeviceInfo> availableInputs, availableOutputs;
    std::array<juce::String, 8> outputNames;   // a stored device that is not present, per track

    tqk::ListenerList<Listener> listeners;
    juce::WeakReference<TQMidiManager> selfRef;   // set once by the constructor, copied by a host-thread load

    JUCE_DECLARE_WEAK_REFERENCEABLE (TQMidiManager)
    JUCE_DECLARE_NON_COPYABLE (TQMidiManager)
};
