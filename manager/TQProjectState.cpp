#include "TQProjectState.h"

#include "TQManager.h"
#include "TQRunMode.h"
#include "TQTrack.h"
#include "TQTrackState.h"
#include "TQGenres.h"

#include <cmath>
#include <optional>

namespace
{
    enum class StoredByte : std::uint8_t {};

    /** The manager-level values of a document, each already in its valid range. */
    struct ProjectData
    {
        std::optional<tqk::Reader> midi, performance, snapshots;
        std::unique_ptr<TQActionManager::StoredBank> bank;
        std::uint8_t selectedTrack = 0;
        TQSequencerMode sequencerMode = TQSequencerMode::steps;
        bool aiActive = false;
        int editorWidth = 1024, editorHeight = 768;
        juce::String currentPreset;
        TQDiceMode diceMode = TQDiceMode::random;
        TQGenerationSelection generationSelection = TQGenerationSelection::all;
        std::vector<std::uint8_t> genres;
        bool syncToHost = true;
        double tempo = TQPlayhead::defaultTempo;
        bool performanceMode = false;
        std::array<TQTrackState::Data, TQManager::numTracks> tracks;
        // The backed-up pattern of each temporary roll that was in force; only a project
        // state's full load applies them.
        bool applyTemporary = false;
        std::array<std::optional<TQTrackBase::Pattern>, TQManager::numTracks> temporaryBackups;
        float masterVolume = TQManager::defaultMasterVolume;
        std::uint8_t complexity = 40;
        bool lockMidiOutputNotes = false;
    };

    int limitEditorSize (int value, int fallback) noexcept
    {
        return value >= 100 && value <= 16384 ? value : fallback;
    }

    template <typename Enum>
    Enum readEnum (tqk::Reader& r, std::uint32_t id, std::uint8_t count)
    {
        const auto v = (std::uint8_t) r.readOr (id, (StoredByte) 0);
        return (Enum) (v < count ? v : 0);
    }
}

//==============================================================================
void TQProjectState::save (TQManager& manager, tqk::Writer& writer, bool isPreset)
{
    auto& playhead = manager.getPlayhead();

    for (int i = 0; i < TQManager::numTracks; ++i)
    {
        auto& t = *manager.getTrack (i);
        auto track = writer.beginElementAt (TQTrackState::trackElementIds[(size_t) i]);
        t.saveState (track);

        // A preset stores the pattern that plays; a project state also keeps the roll.
        if (! isPreset)
        {
            if (const auto backedUp = t.getTemporaryRollBackup())
            {
                auto backup = track.beginElement (temporaryBackupId);
                TQTrackState::writeSteps (backup, *backedUp);
                backup.endElement();
            }
        }

        track.endElement();
    }

    {
        auto performance = writer.beginElement (performanceId);
        manager.getPerformanceManager().saveState (performance);
        performance.endElement();
    }

    writer.write (performanceModeId, playhead.isInPerformanceMode());

    {
        auto snapshots = writer.beginElement (snapshotsId);
        manager.getActionManager().serializeSnapshots (snapshots);
        snapshots.endElement();
    }

    writer.write (masterVolumeId, manager.getMasterVolume());
    writer.write (complexityId, manager.getGlobalComplexityPercentage());

    if (! isPreset)
    {
        if (isRunningAsPlugin())
        {
            writer.write (lockMidiOutputNotesId, manager.getLockMidiOutputNotes());
            writer.write (syncToHostId, playhead.isSyncedToHost());
        }

        if (! playhead.isSyncedToHost())
            writer.write (tempoId, playhead.getTempo());

        writer.write (editorHeightId, (std::int32_t) manager.getEditorHeight());
        writer.write (editorWidthId, (std::int32_t) manager.getEditorWidth());
        writer.write (selectedTrackId, manager.getSelectedTrack());
        writer.write (sequencerModeId, manager.getSequencerMode());
        writer.write (aiActiveId, manager.isAiActive());
        writer.write (currentPresetId, manager.getPresetManager().getCurrentPresetKey());
        writer.write (diceModeId, manager.getDiceMode());
        writer.write (generationSelectionId, manager.getGenerationSelection());

        std::vector<std::uint8_t> selected;

        for (const auto& [genre, on] : manager.getPresetManager().getGenreTags())
            if (on)
                selected.push_back (genre);

        writer.writeList (genresId, [&selected] (size_t i) { return std::make_tuple (selected[i]); }, selected.size());

        auto midi = writer.beginElement (midiId);
        manager.getMidiManager().saveState (midi);
        midi.endElement();
    }

    writer.write (productNameId, "Tactera 4");
    writer.write (formatVersionId, formatVersion);
    writer.write (productVersionId, productVersion);
}

//==============================================================================
void TQProjectState::load (TQManager& manager, tqk::Reader& reader, bool isPreset, LoadingMode mode)
{
    auto& playhead = manager.getPlayhead();
    const bool plugin = isRunningAsPlugin();
    const bool tracksOnly = mode == LoadingMode::samplePartOnly || mode == LoadingMode::allButSample;

    if (reader.read<std::uint8_t> (formatVersionId) > formatVersion)
    {
        manager.getPopups().addPopupMessage (TQPopupType::newerVersion, {});
        return;
    }

    // Read and check everything first: nothing below throws once the model starts to change.
    ProjectData d;
    d.applyTemporary = ! isPreset && (mode == LoadingMode::everything || mode == LoadingMode::queued);

    if (! isPreset)
    {
        d.midi = reader.openContainer (midiId);

        const auto selected = reader.readOr (selectedTrackId, (std::uint8_t) 0);
        d.selectedTrack = selected <= TQManager::numTracks ? selected : (std::uint8_t) 0;
        d.sequencerMode = readEnum<TQSequencerMode> (reader, sequencerModeId, 5);
        d.aiActive = reader.readOr (aiActiveId, false);
        d.editorHeight = limitEditorSize (reader.readOr (editorHeightId, (std::int32_t) 768), 768);
        d.editorWidth = limitEditorSize (reader.readOr (editorWidthId, (std::int32_t) 1024), 1024);
        d.currentPreset = reader.readOr (currentPresetId, juce::String());
        d.diceMode = readEnum<TQDiceMode> (reader, diceModeId, 3);
        d.generationSelection = readEnum<TQGenerationSelection> (reader, generationSelectionId, 3);

        reader.readList<std::tuple<std::uint8_t>> (genresId, [&d] (size_t, const std::tuple<std::uint8_t>& item)
        {
            const auto genre = std::get<0> (item);

            if (genre < TQGenres::genreNames.size() && std::find (d.genres.begin(), d.genres.end(), genre) == d.genres.end())
                d.genres.push_back (genre);
        });

        if (plugin)
            d.syncToHost = reader.readOr (syncToHostId, true);
        else
            d.syncToHost = playhead.isSyncedToHost();

        d.tempo = reader.readOr (tempoId, TQPlayhead::defaultTempo);

        if (! TQPlayhead::isValidTempo (d.tempo))
            d.tempo = TQPlayhead::defaultTempo;

        // A document without the element leaves performance mode off.
        d.performanceMode = reader.readOr (performanceModeId, false);
    }

    for (int i = 0; i < TQManager::numTracks; ++i)
    {
        auto track = reader.openContainer (TQTrackState::trackElementIds[(size_t) i]);
        d.tracks[(size_t) i] = TQTrackState::read (track, mode, (std::uint8_t) i);

        if (d.applyTemporary)
        {
            if (auto backup = track.findChild (temporaryBackupId))
            {
                // Steps without a record back up as the loaded pattern has them.
                auto steps = d.tracks[(size_t) i].steps;
                TQTrackState::readSteps (*backup, steps);
                d.temporaryBackups[(size_t) i] = steps;
            }
        }
    }

    if (! tracksOnly)
    {
        const auto volume = reader.readOr (masterVolumeId, TQManager::defaultMasterVolume);
        d.masterVolume = std::isfinite (volume) ? juce::jlimit (0.0f, 1.0f, volume) : TQManager::defaultMasterVolume;
        d.complexity = juce::jmin<std::uint8_t> (reader.readOr (complexityId, (std::uint8_t) 40), 100);
        d.lockMidiOutputNotes = reader.readOr (lockMidiOutputNotesId, false);
        d.performance = reader.findChild (performanceId);
        d.snapshots = reader.findChild (snapshotsId);

        // Read and checked here, installed under the lock.
        if (d.snapshots)
            d.bank = TQActionManager::readSnapshots (*d.snapshots);
    }

    //==============================================================================
    // The manager's own settings need no render lock: the current preset's file is read
    // here, and the genre selection takes the picker's lock.
    if (! isPreset)
    {
        manager.getMidiManager().loadState (*d.midi);

        // The stored genres replace the selection, they are not added to it.
        manager.getPresetManager().resetGenreRandomTags();

        manager.setSelectedTrack (d.selectedTrack);
        manager.setSequencerMode (d.sequencerMode);
        manager.setAiActive (d.aiActive);
        manager.rememberEditorSize (d.editorWidth, d.editorHeight);
        manager.getPresetManager().restoreCurrentPreset (d.currentPreset);
        manager.setDiceMode (d.diceMode);
        manager.setGenerationSelection (d.generationSelection);

        for (auto genre : d.genres)
            manager.getPresetManager().toggleGenreRandomTag (genre, true);

        if (plugin)
            playhead.setSyncToHost (d.syncToHost);

        if (! playhead.isSyncedToHost())
            playhead.setTempo (d.tempo);

        playhead.setPerformanceMode (d.performanceMode);
    }

    const auto selectedTemporary = [&manager]
    {
        const auto selected = manager.getSelectedTrack();
        return manager.getTrack (selected == 0 ? 0 : selected - 1)->getSettings().isTemporarilyRandom();
    };
    const bool temporaryAllBefore = selectedTemporary();
    std::array<bool, TQManager::numTracks> temporaryChanged {};

    {
        // The tracks change between two blocks, from the checked copy: setters only, no
        // file and no pool job.
        const TQRenderLock::ScopedLockType callbackLock (manager.getCallbackLock());

        for (int i = 0; i < TQManager::numTracks; ++i)
        {
            // One hold of the track's lock for all of its settings; the stored roll, when
            // the state brings its own, goes on over its backup or ends the one in force.
            auto& track = *manager.getTrack (i);
            temporaryChanged[(size_t) i] = track.applyStoredSettingsAtOnce (d.tracks[(size_t) i], mode,
                                                                            d.applyTemporary ? &d.temporaryBackups[(size_t) i] : nullptr);
        }

        // The undo ring and the bank are emptied in the same hold of the callback lock as
        // the tracks change: an action of the audio thread comes before both or after both,
        // so no record of the state this one replaces survives the load.
        if (! isPreset)
            manager.getActionManager().reset();

        if (! tracksOnly)
        {
            manager.setMasterVolume (d.masterVolume, false);
            manager.setGlobalComplexityPercentage (d.complexity, true, true);

            if (plugin && ! isPreset)
                manager.setLockMidiOutputNotes (d.lockMidiOutputNotes);

            if (d.bank != nullptr)
            {
                manager.getActionManager().installSnapshots (*d.bank);
            }
            else
            {
                manager.getPerformanceManager().clearAllSnapshots();
            }
        }
    }

    // The host reads the switches from the tracks; it is told of each value that changed
    // (the all-tracks switch shows the selected track, or track 1).
    if (d.applyTemporary)
    {
        auto& controls = manager.getControlsManager();

        for (int i = 0; i < TQManager::numTracks; ++i)
            if (temporaryChanged[(size_t) i])
                controls.setValueNotifyingHost (TQControlsManager::temporaryTrackId + i,
                                                manager.getTrack (i)->getSettings().isTemporarilyRandom() ? 1.0f : 0.0f);

        if (const bool all = selectedTemporary(); all != temporaryAllBefore)
            controls.setValueNotifyingHost (TQControlsManager::temporaryAllId, all ? 1.0f : 0.0f);
    }

    if (! tracksOnly && d.performance)
        manager.getPerformanceManager().loadState (*d.performance);

    // The samples last, with no render lock held: each load checks its file on disk and
    // replaces the track's pending load job.
    for (int i = 0; i < TQManager::numTracks; ++i)
        manager.getTrack (i)->applyStoredSample (d.tracks[(size_t) i], mode);
}
