/*
 * Binds MIDI controllers and keys to action slots, each slot being one packed atomic word that the
 * audio thread and the message thread share. An incoming message either goes to dispatch, which
 * runs the first matching slot's action, or in learn mode fills the selected slot. Edits of single
 * slots pass through updateMapping, which retries when another thread changed the word meanwhile.
 * The constructor sets defaults and then lays the file's bindings over them. Saves asked for off
 * the message thread only leave a request, which handleAsyncUpdate carries out.
 */
#include "TQMidiLearnManager.h"

#include "TQThreadRole.h"
#include "TQDocumentFile.h"
#include "TQMidiLearnActionHandler.h"
#include "TQPaths.h"
#include "TQMidiLearnAction.h"
#include "tqkReader.h"
#include "tqkRealtimeScope.h"
#include "tqkWriter.h"

// dispatch uses the slot number as an index into this table, so the two lengths must agree.
static_assert (TQMidiLearnManager::numSlots == (int) TQMidiLearn::midiLearnActions.size());

namespace
{
    bool isMessageThread()
    {
        return TQThreadRole::isMessageThread();
    }

    constexpr std::uint64_t defaultMapping = TQMidiMapping().pack();
}

juce::File TQMidiLearnManager::defaultMappingFile()
{
    return appDataFolder().getChildFile (midiMappingsFileName);
}

TQMidiLearnManager::TQMidiLearnManager (TQPopups& popupSink, const juce::File& file)
    : popups (popupSink),
      mappingFile (file)
{
    tqk::RealtimeQueueDrainer::add (*this, pendingFromOtherThread);

    // Every slot gets a valid word before the file is read, since a missing or short file leaves
    // the remaining slots untouched.
    for (int i = 0; i < numSlots; ++i)
    {
        mappings[(size_t) i] = defaultMapping;
        listeners.call ([i] (Listener& l) { l.mappingRemoved ((std::uint8_t) i); });
    }

    loadStateFromFile();
}

TQMidiLearnManager::~TQMidiLearnManager()
{
    tqk::RealtimeQueueDrainer::remove (*this);
    cancelPendingUpdate();
}

TQMidiMapping TQMidiLearnManager::getMapping (int slot) const noexcept
{
    if (! juce::isPositiveAndBelow (slot, numSlots))
        return {};

    return TQMidiMapping::unpack (mappings[(size_t) slot].load());
}

//==============================================================================
void TQMidiLearnManager::handleIncomingMidi (const juce::MidiMessage& message)
{
    const bool controller = message.isController();
    // A note-on with velocity 0 counts as a note-on here and not as a note-off. It gets through
    // the filter once, and its meaning as a release is settled later with isNoteOn (false).
    const bool noteOn = message.isNoteOn (true);
    const bool noteOff = message.isNoteOff (false);

    if (! controller && ! noteOn && ! noteOff)
        return;

    // The two modes exclude each other: while learning, a bound controller or key runs no action.
    if (! learnActive.load())
    {
        dispatch (message);
        return;
    }

    const auto slot = selectedSlot.load();

    if (slot >= numSlots)
        return;

    const bool controllerSlot = getMapping (slot).isController;

    // The selected slot's kind decides what it accepts, so a key slot ignores controllers.
    // Releases and velocity 0 are left out, or letting go of a key could bind it to a slot
    // selected while it was held.
    if (controller && controllerSlot)
        setMappingComponent ((std::uint8_t) message.getControllerNumber());
    else if (message.isNoteOn (false) && ! controllerSlot)
        setMappingComponent ((std::uint8_t) message.getNoteNumber());
}

void TQMidiLearnManager::dispatch (const juce::MidiMessage& message)
{
    auto* handler = actionHandler;

    if (handler == nullptr)
        return;

    const bool controller = message.isController();
    const int number = controller ? message.getControllerNumber() : message.getNoteNumber();

    for (int i = 0; i < numSlots; ++i)
    {
        const auto m = TQMidiMapping::unpack (mappings[(size_t) i].load());

        // A slot holds both numbers but answers only to the one of its kind: with controller 7,
        // note 60 and isController set, controller 7 matches and note 60 does not. The MIDI
        // channel is not compared.
        if (m.isController != controller || (controller ? (int) m.controller : (int) m.note) != number)
            continue;

        // Velocity is dropped for keys: a press at 64 gives 127, a release or a velocity of 0
        // gives 0.
        const auto value = controller ? (std::uint8_t) message.getControllerValue()
                                      : (std::uint8_t) (message.isNoteOn (false) ? 127 : 0);

        handler->performLearnedAction ((std::uint16_t) TQMidiLearn::midiLearnActions[(size_t) i].id, value, controller, m.toggle);
        return;
    }
}

//==============================================================================
void TQMidiLearnManager::setActive (bool active)
{
    // Cleared before the mode changes, so the first message in learn mode cannot rebind a slot
    // selected earlier.
    selectedSlot = noSlot;
    learnActive = active;
    assignState = MidiLearnAssignedState::nothingSelected;

    listeners.call ([this] (Listener& l) { l.midiLearnActiveChanged (learnActive.load()); });
    listeners.call ([this] (Listener& l) { l.assignStateChanged (assignState.load()); });

    if (! active)
        writeStateToFile();
}

void TQMidiLearnManager::setMappingComponent (std::uint8_t number)
{
    // Read once, so the slot that is written is also the one reported to the listeners.
    const auto slot = selectedSlot.load();

    // 255 unbinds the slot's number of its own kind; other numbers above 127 are no MIDI.
    if (slot >= numSlots || (number > 127 && number != TQMidiMapping::noNote))
        return;

    // Must come before the new number is stored, as it would clear that too. A selected slot
    // already bound to controller 7 that learns 7 again is therefore reported removed, then
    // assigned.
    removeDuplicatedMapping (number);

    // The edit may run again when the exchange fails, so it only changes the copy it is given;
    // notifications stay outside.
    updateMapping (slot, [number] (TQMidiMapping& m)
    {
        if (m.isController)
            m.controller = number;
        else
            m.note = number;

        return true;
    });

    // In learn mode the save waits for setActive (false), which writes all new bindings at once.
    if (! learnActive.load())
        writeStateToFile();

    listeners.call ([number, slot] (Listener& l) { l.mappingAssigned (number, slot); });
}

void TQMidiLearnManager::removeDuplicatedMapping (const std::uint8_t& number)
{
    const auto selected = selectedSlot.load();

    if (selected >= numSlots)
        return;

    // The field of the selected slot's kind, in every slot whatever its own kind: a key slot
    // switched to a controller keeps its note, and learning that note elsewhere clears it.
    const bool controllers = getMapping (selected).isController;
    const auto value = number;

    for (int i = 0; i < numSlots; ++i)
    {
        const bool cleared = updateMapping (i, [controllers, value] (TQMidiMapping& m)
        {
            // The test against "none" matters when the number is 255: without it, unbinding a key
            // would count every slot without a note as cleared and report each one.
            if (controllers && m.controller == value && m.controller != TQMidiMapping::noController)
                m.controller = TQMidiMapping::noController;
            else if (! controllers && m.note == value && m.note != TQMidiMapping::noNote)
                m.note = TQMidiMapping::noNote;
            else
                return false;

            return true;
        });

        if (cleared)
            listeners.call ([i] (Listener& l) { l.mappingRemoved ((std::uint8_t) i); });
    }
}

void TQMidiLearnManager::removeMapping (std::uint8_t slot)
{
    if (slot >= numSlots)
        return;

    // Nothing is saved here; the change reaches the file with the next write.
    updateMapping (slot, [] (TQMidiMapping& m)
    {
        m.controller = TQMidiMapping::noController;
        m.note = TQMidiMapping::noNote;
        return true;
    });

    listeners.call ([slot] (Listener& l) { l.mappingRemoved (slot); });
}

void TQMidiLearnManager::removeAllMappings()
{
    // Slots are cleared one at a time, so a message arriving midway can still run the action of a
    // later slot.
    for (int i = 0; i < numSlots; ++i)
    {
        updateMapping (i, [] (TQMidiMapping& m)
        {
            m.controller = TQMidiMapping::noController;
            m.note = TQMidiMapping::noNote;
            m.isController = true;
            return true;
        });

        listeners.call ([i] (Listener& l) { l.mappingRemoved ((std::uint8_t) i); });
    }
}

// Both numbers stay, so switching a slot back brings its earlier binding into force again.
// Listeners are not told.
void TQMidiLearnManager::setMappingKind (std::uint8_t slot, bool isController)
{
    if (slot < numSlots)
        updateMapping (slot, [isController] (TQMidiMapping& m) { m.isController = isController; return true; });
}

void TQMidiLearnManager::setMappingToggle (std::uint8_t slot, bool toggle)
{
    if (slot < numSlots)
        updateMapping (slot, [toggle] (TQMidiMapping& m) { m.toggle = toggle; return true; });
}

void TQMidiLearnManager::setShowAssingState (MidiLearnAssignedState state)
{
    if ((std::uint8_t) state > 2 || state == assignState.load())
        return;

    assignState = state;
    listeners.call ([this] (Listener& l) { l.assignStateChanged (assignState.load()); });
}

//==============================================================================
bool TQMidiLearnManager::writeStateToFile()
{
    if (! isMessageThread())
    {
        // The file is written on the message thread, never on the audio thread.
        saveRequested = true;

        // Posting a message can allocate or block, so inside a realtime scope only a flag is
        // marked.
        if (tqk::RealtimeScope::isActive())
            tqk::RealtimeQueueDrainer::markPending (pendingFromOtherThread);
        else
            triggerAsyncUpdate();

        return false;
    }

    // Cleared before the slots are read, so a request made during the write stays set and leads to
    // another one.
    saveRequested = false;

    // A folder where the file belongs is the user's, not ours to remove.
    return writeDocumentFileSafely (mappingFile, [&] (tqk::Writer& w)
    {
        w.write (versionId, fileVersion);
        w.writeList (mappingsId, [this] (size_t i)
        {
            const auto m = getMapping ((int) i);
            // loadStateFromFile reads these fields by position, so their order and the item type
            // there must change together.
            return std::make_tuple (m.controller, m.note, m.isController, m.toggle);
        }, (size_t) numSlots);
    });
}

void TQMidiLearnManager::loadStateFromFile()
{
    juce::MemoryBlock data;

    if (! mappingFile.existsAsFile() || ! readWholeDocumentFile (mappingFile, data))
        return;

    try
    {
        juce::MemoryInputStream in (data, false);
        tqk::Reader reader (in);

        if (reader.read<std::uint8_t> (versionId) > fileVersion)
        {
            popups.addPopupMessage (TQPopupType::newerVersion, {});
            return;
        }

        // Item by item: what was read before any damage stays. Items beyond the slots are
        // ignored, and a number outside MIDI's range binds nothing.
        reader.readList<std::tuple<std::uint16_t, std::uint8_t, bool, bool>> (mappingsId, [this] (size_t i, const auto& item)
        {
            if (i >= (size_t) numSlots)
                return;

            TQMidiMapping m;
            m.controller = std::get<0> (item) <= 127 ? std::get<0> (item) : TQMidiMapping::noController;
            m.note = std::get<1> (item) <= 127 ? std::get<1> (item) : TQMidiMapping::noNote;
            m.isController = std::get<2> (item);
            m.toggle = std::get<3> (item);
            storeMapping ((int) i, m);
        });
    }
    catch (const std::exception&)
    {
    }
}

void TQMidiLearnManager::handleAsyncUpdate()
{
    // A direct save may have served the request already; then there is nothing left to write.
    if (saveRequested.load())
        writeStateToFile();
}
