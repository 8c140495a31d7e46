#pragma once

#include <cstdint>

/** One MIDI-learn binding: the controller or the key that drives one learnable action. */
struct TQMidiMapping
{
    static constexpr std::uint16_t noController = 255;
    static constexpr std::uint8_t noNote = 255;

    std::uint16_t controller = noController;   // 0 to 127, or none
    std::uint8_t note = noNote;                // 0 to 127, or none
    bool isController = true;                  // listens to a controller (CC) or to a key
    bool toggle = true;                        // a key toggles its target, or acts as a button

    bool operator== (const TQMidiMapping& other) const noexcept
    {
        return controller == other.controller && note == other.note && isController == other.isController
            && toggle == other.toggle;
    }

    bool operator!= (const TQMidiMapping& other) const noexcept   { return ! operator== (other); }

    /** The binding in one word, so that a slot is read and written whole across threads. */
    constexpr std::uint64_t pack() const noexcept
    {
        return (std::uint64_t) controller | ((std::uint64_t) note << 16) | ((std::uint64_t) (isController ? 1 : 0) << 24)
             | ((std::uint64_t) (toggle ? 1 : 0) << 32);
    }

    static constexpr TQMidiMapping unpack (std::uint64_t word) noexcept
    {
        TQMidiMapping m;
        m.controller = (std::uint16_t) (word & 0xffff);
        m.note = (std::uint8_t) ((word >> 16) & 0xff);
        m.isController = ((word >> 24) & 1) != 0;
        m.toggle = ((word >> 32) & 1) != 0;
        return m;
    }
};

/** What learn mode waits for; the header bar shows a hint for each. */
enum class MidiLearnAssignedState : std::uint8_t
{
    nothingSelected = 0,
    waitingForController = 1,
    waitingForKey = 2
};
