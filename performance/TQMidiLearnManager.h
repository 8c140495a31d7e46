#pragma once

#include "TQMidiMapping.h"
#include "TQPopups.h"
#include "tqkListenerList.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_events/juce_events.h>

#include <array>
#include <atomic>
#include <cstdint>

class TQMidiLearnActionHandler;

/** Binds MIDI controllers and keys to the 119 learnable actions and carries out a bound
    action when its controller or key arrives.

    In learn mode the next suitable controller or key is bound to the selected slot; a number
    is bound to at most one slot of each kind. Otherwise every incoming controller or key is
    looked up and the first matching slot's action runs. The bindings persist in
    "MidiMappings.tqx" in the data folder, read once when the manager is made.

    Threads: the MIDI manager hands in messages on the audio thread, which learns and
    dispatches there; the panels edit on the message thread. Each slot is one atomic word,
    so neither thread ever sees a half-written binding, and no lock is taken. The file is
    only ever read and written on the message thread: a save asked for elsewhere waits for
    it. All notifications reach the listeners on the message thread. */
class TQMidiLearnManager : private juce::AsyncUpdater
{
public:
    static constexpr int numSlots = 119;
    static constexpr std::uint8_t noSlot = 255;

    class Listener
    {
    public:
        /** Calls that can wait for the message thread at once (see tqk::ListenerList). */
        static constexpr int queuedCallCapacity = 16;

        virtual ~Listener() = default;
        virtual void midiLearnActiveChanged (bool /*active*/) {}
        virtual void mappingAssigned (std::uint8_t /*number*/, std::uint8_t /*slot*/) {}
        virtual void mappingRemoved (std::uint8_t /*slot*/) {}
        virtual void assignStateChanged (MidiLearnAssignedState) {}
    };

    /** The data folder's "MidiMappings.tqx". */
    static juce::File defaultMappingFile();

    /** 119 default slots, then the bindings of the mapping file (message thread). The popups
        show a file of a newer format. */
    explicit TQMidiLearnManager (TQPopups& popups, const juce::File& mappingFile = defaultMappingFile());
    ~TQMidiLearnManager() override;

    /** Where the bound actions go (set once, before any MIDI arrives; null for none). */
    void setActionHandler (TQMidiLearnActionHandler* handler) noexcept   { actionHandler = handler; }

    //==============================================================================
    /** Learns or dispatches one note-on, note-off or controller message (audio thread). */
    void handleIncomingMidi (const juce::MidiMessage& message);

    /** Starts or ends learn mode; the selection is cleared and the end saves the file. */
    void setActive (bool active);
    bool isActive() const noexcept   { return learnActive.load(); }

    /** Binds the number to the selected slot, first clearing it from every slot of that
        kind; saves the file when learn mode is off. Nothing without a selected slot. */
    void setMappingComponent (std::uint8_t number);

    /** Clears the number from every slot of the selected slot's kind. */
    void removeDuplicatedMapping (const std::uint8_t& number);

    /** The slot's controller and note become none; its kind and toggle flag stay. */
    void removeMapping (std::uint8_t slot);

    /** Every slot unbound and a controller slot; the toggle flags stay. */
    void removeAllMappings();

    void setShowAssingState (MidiLearnAssignedState state);
    MidiLearnAssignedState getAssignState() const noexcept   { return assignState.load(); }

    /** The slot that learn mode fills, or noSlot (the mapping panel and the settings page). */
    void setSelectedSlot (std::uint8_t slot) noexcept   { selectedSlot = slot < numSlots ? slot : noSlot; }
    std::uint8_t getSelectedSlot() const noexcept       { return selectedSlot.load(); }

    /** A copy of one slot; the defaults for a slot outside 0 to 118. */
    TQMidiMapping getMapping (int slot) const noexcept;

    /** The settings page's row edits of a slot (the numbers stay). */
    void setMappingKind (std::uint8_t slot, bool isController);
    void setMappingToggle (std::uint8_t slot, bool toggle);

    //==============================================================================
    /** Replaces the mapping file with the current bindings: a temporary sibling is written
        and moved over it, so a failed write leaves the old file. Asked for off the message
        thread, the write happens there later and this returns false. */
    bool writeStateToFile();

    /** Reads the mapping file into the slots: a missing file keeps the defaults; one of a
        newer format shows the newer-version popup and keeps the defaults; a damaged one
        keeps what was read before the damage. */
    void loadStateFromFile();

    const juce::File& getMappingFile() const noexcept   { return mappingFile; }

    void addListener (Listener* l)      { listeners.add (l); }
    void removeListener (Listener* l)   { listeners.remove (l); }

    /** The file's format. */
    enum : std::uint32_t { versionId = 0x76d28a1a, mappingsId = 0xd5130583 };
    static constexpr std::uint8_t fileVersion = 2;

private:
    void storeMapping (int slot, const TQMidiMapping& m) noexcept   { mappings[(size_t) slot] = m.pack(); }

    /** Changes one slot whole, as the edit function says (true: store); an edit on another
        thread meanwhile is never lost. Returns whether it stored. */
    template <typename Edit>
    bool updateMapping (int slot, Edit&& edit) noexcept
    {
        auto& word = mappings[(size_t) slot];
        auto before = word.load();

        for (;;)
        {
            auto m = TQMidiMapping::unpack (before);

            if (! edit (m))
                return false;

            if (word.compare_exchange_weak (before, m.pack()))
                return true;
        }
    }
    void dispatch (const juce::MidiMessage& message);
    void handleAsyncUpdate() override;

    TQPopups& popups;
    const juce::File mappingFile;
    TQMidiLearnActionHandler* actionHandler = nullptr;

    std::array<std::atomic<std::uint64_t>, numSlots> mappings;
    std::atomic<std::uint8_t> selectedSlot { noSlot };
    std::atomic<bool> learnActive { false };
    std::atomic<MidiLearnAssignedState> assignState { MidiLearnAssignedState::nothingSelected };

    std::atomic<bool> saveRequested { false };
    std::atomic<bool> pendingFromOtherThread { false };

    tqk::ListenerList<Listener> listeners;

    JUCE_DECLARE_NON_COPYABLE (TQMidiLearnManager)
};
