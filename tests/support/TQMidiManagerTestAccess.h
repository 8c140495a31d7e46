#pragma once

#include "TQMidiManager.h"

/** The tests' one way into a MIDI manager's inside: its lock, held to stand for a busy
    thread, and a track's output slot, given a sender of the test's own. */
struct TQMidiManagerTestAccess
{
    static const TQRenderLock& lock (const TQMidiManager& midi) noexcept   { return midi.lock; }
    static TQMidiOutputSlot& output (TQMidiManager& midi, std::uint8_t track)   { return midi.outputs.at (track); }
};
