#pragma once

#include "TQLoadingMode.h"
#include "tqkReader.h"
#include "tqkWriter.h"

class TQManager;

/** The manager's content of a project state or a preset document: the eight tracks, the
    performance settings and snapshots, the global settings and, for a project, the MIDI
    state. A load reads and checks the whole document before it changes anything. */
class TQProjectState
{
public:
    static void save (TQManager& manager, tqk::Writer& writer, bool isPreset);

    /** Reads and checks the whole document first; then applies the manager's settings, the
        tracks and global values under the processor's callback lock (short work from the
        checked copy), and last, with no render lock held, the samples. Throws the reader's
        exceptions for a document that lacks a required element or is damaged; the model is
        then unchanged. The caller holds no lock that the render takes.
        A project state holds the temporary rolls in force: its load leaves each track's roll
        as it was stored (in force over its backed-up pattern, or ended, the loaded pattern
        staying), and the host hears of every switch whose value changed. */
    static void load (TQManager& manager, tqk::Reader& reader, bool isPreset, LoadingMode mode);

    static constexpr std::uint8_t formatVersion = 2;
    static constexpr std::int32_t productVersion = 0x40009;

    enum Ids : std::uint32_t
    {
        performanceId = 0xAECE8CA5, performanceModeId = 0x8F265EEB, snapshotsId = 0x1D7560DA,
        masterVolumeId = 0x30ED670C, complexityId = 0xC2934718, lockMidiOutputNotesId = 0xB07E25AA,
        syncToHostId = 0xB7A3438A, tempoId = 0x13AEB578, editorHeightId = 0xF8DAD510,
        editorWidthId = 0x8EE877C1, selectedTrackId = 0x11413B7A, sequencerModeId = 0xCB559056,
        aiActiveId = 0x158B5600, currentPresetId = 0xA42B8D60, diceModeId = 0x78467FFE,
        generationSelectionId = 0xB2EF61B8, genresId = 0x7BC359BD, midiId = 0x667ABD64,
        productNameId = 0x13BA397A, formatVersionId = 0x76D28A1A, productVersionId = 0xF4C12F06,
        // Inside a track element of a project state: the pattern that a temporary roll in
        // force backed up (the element's presence is the roll's flag).
        temporaryBackupId = 0x5E1D7A03
    };
};
