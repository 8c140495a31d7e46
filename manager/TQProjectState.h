#pragma once

#include "TQDiceMode.h"
#include "TQGenerationSelection.h"
#include "TQLoadingMode.h"
#include "TQRenderLock.h"
#include "TQSequencerMode.h"
#include "TQSession.h"
#include "tqkReader.h"
#include "tqkWriter.h"

#include <array>

class TQActionManager;
class TQControlsManager;
class TQMidiManager;
class TQPerformanceManager;
class TQPresetManager;

/** The manager's content of a project state or a preset document: the eight tracks, the
    performance settings and snapshots, the global settings and, for a project, the MIDI
    state. A load reads and checks the whole document before it changes anything. */
class TQProjectState
{
public:
    /** The session's own settings that a document stores; the manager implements it. */
    class Session : public virtual TQTracks
    {
    public:
        /** The master volume of a new session, and of a document that stores none. */
        static constexpr float defaultMasterVolume = 0.9f;

        /** The lock that the render runs under. */
        virtual const TQRenderLock& getCallbackLock() const noexcept = 0;
        virtual TQPopups& getPopups() noexcept = 0;

        virtual float getMasterVolume() const noexcept = 0;
        virtual void setMasterVolume (float newVolume, bool fromHost = false) = 0;
        virtual std::uint8_t getGlobalComplexityPercentage() const noexcept = 0;
        virtual void setGlobalComplexityPercentage (std::uint8_t percent, bool notifyHost, bool notifyListeners) = 0;
        virtual bool getLockMidiOutputNotes() const noexcept = 0;
        virtual void setLockMidiOutputNotes (bool on) = 0;
        virtual std::uint8_t getSelectedTrack() const noexcept = 0;
        virtual void setSelectedTrack (std::uint8_t track) = 0;
        virtual TQSequencerMode getSequencerMode() const noexcept = 0;
        virtual void setSequencerMode (TQSequencerMode mode) = 0;
        virtual bool isAiActive() const noexcept = 0;
        virtual void setAiActive (bool on) = 0;
        virtual TQDiceMode getDiceMode() const noexcept = 0;
        virtual void setDiceMode (TQDiceMode mode) = 0;
        virtual TQGenerationSelection getGenerationSelection() const noexcept = 0;
        virtual void setGenerationSelection (TQGenerationSelection selection) = 0;
        virtual int getEditorWidth() const noexcept = 0;
        virtual int getEditorHeight() const noexcept = 0;
        virtual void rememberEditorSize (int width, int height) noexcept = 0;
    };

    /** The parts of the session whose content a document holds. */
    struct Parts
    {
        TQPerformanceManager& performance;
        TQActionManager& actions;
        TQMidiManager& midi;
        TQPresetManager& presets;
        TQControlsManager& controls;
    };

    static void save (Session& session, Parts parts, tqk::Writer& writer, bool isPreset);

    /** Reads and checks the whole document first; then applies the manager's settings, the
        tracks and global values under the processor's callback lock (short work from the
        checked copy), and last, with no render lock held, the samples. Throws the reader's
        exceptions for a document that lacks a required element or is damaged; the model is
        then unchanged. The caller holds no lock that the render takes.
        A project state holds the temporary rolls in force: its load leaves each track's roll
        as it was stored (in force over its backed-up pattern, or ended, the loaded pattern
        staying), and the host hears of every switch whose value changed.
        Returns false, with the newer-version popup and nothing applied, for a document of a
        newer format than this one reads. */
    static bool load (Session& session, Parts parts, tqk::Reader& reader, bool isPreset, LoadingMode mode);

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

private:
    /** A document as read and checked, before anything of it is applied. */
    struct Document;

    // The steps of a load: read and check the whole document, then apply it.
    static void readProjectSettings (Document& d, Session& session, tqk::Reader& reader);
    static void readTracks (Document& d, tqk::Reader& reader, LoadingMode mode);
    static void readMix (Document& d, tqk::Reader& reader);
    static void applyProjectSettings (Document& d, Session& session, Parts parts);
    /** Under the callback lock: the tracks, the undo ring and the mix. Which tracks' temporary
        roll switched on or off. */
    static std::array<bool, TQTracks::numTracks> applyTracksAndMix (const Document& d, Session& session, Parts parts,
                                                                    bool isPreset, LoadingMode mode);
    static void announceTemporaryRolls (Session& session, Parts parts, const std::array<bool, TQTracks::numTracks>& changed,
                                        bool allBefore);
    static void applySamples (const Document& d, Session& session, LoadingMode mode);
};
