#include "TQProjectState.h"

#include "TQActionManager.h"
#include "TQControlsManager.h"
#include "TQGenres.h"
#include "TQMidiManager.h"
#include "TQPerformanceManager.h"
#include "TQPlayhead.h"
#include "TQPresetManager.h"
#include "TQRunMode.h"
#include "TQTrack.h"
#include "TQTrackState.h"

#include <cmath>
#include <optional>

namespace
{
    enum class StoredByte : std::uint8_t {};

    constexpr int numTracks = TQTracks::numTracks;
    constexpr float defaultMasterVolume = TQProjectState::Session::defaultMasterVolume;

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

    /** The temporary roll switch for all tracks shows the selected track's, or track 1's. */
    bool isSelectedTrackTemporary (TQProjectState::Session& session)
    {
        const auto selected = session.getSelectedTrack();
        return session.getTrack (selected == 0 ? 0 : selected - 1)->getSettings().isTemporarilyRandom();
    }
}

//==============================================================================
/** The session's values of a document, each already in its valid range. */
struct TQProjectState::Document
{
    std::optional<tqk::Reader> midi, performance, snapshots;
    std::unique_ptr<TQSnapshotState::StoredBank> bank;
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
    std::array<TQTrackState::Data, numTracks> tracks;
    // The backed-up pattern of each temporary roll that was in force; only a project
    // state's full load applies them.
    bool applyTemporary = false;
    std::array<std::optional<TQTrackBase::Pattern>, numTracks> temporaryBackups;
    float masterVolume = defaultMasterVolume;
    std::uint8_t complexity = 40;
    bool lockMidiOutputNotes = false;
};

//==============================================================================
void TQProjectState::save (Session& session, Parts parts, tqk::Writer& writer, bool isPreset)
{
    auto& playhead = session.getPlayhead();

    for (int i = 0; i < numTracks; ++i)
    {
        auto& t = *session.getTrack (i);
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
        parts.performance.saveState (performance);
        performance.endElement();
    }

    writer.write (performanceModeId, playhead.isInPerformanceMode());

    {
        auto snapshots = writer.beginElement (snapshotsId);
        parts.actions.serializeSnapshots (snapshots);
        snapshots.endElement();
    }

    writer.write (masterVolumeId, session.getMasterVolume());
    writer.write (complexityId, session.getGlobalComplexityPercentage());

    if (! isPreset)
    {
        if (isRunningAsPlugin())
        {
            writer.write (lockMidiOutputNotesId, session.getLockMidiOutputNotes());
            writer.write (syncToHostId, playhead.isSyncedToHost());
        }

        if (! playhead.isSyncedToHost())
            writer.write (tempoId, playhead.getTempo());

        writer.write (editorHeightId, (std::int32_t) session.getEditorHeight());
        writer.write (editorWidthId, (std::int32_t) session.getEditorWidth());
        writer.write (selectedTrackId, session.getSelectedTrack());
        writer.write (sequencerModeId, session.getSequencerMode());
        writer.write (aiActiveId, session.isAiActive());
        writer.write (currentPresetId, parts.presets.getCurrentPresetKey());
        writer.write (diceModeId, session.getDiceMode());
        writer.write (generationSelectionId, session.getGenerationSelection());

        std::vector<std::uint8_t> selected;

        for (const auto& [genre, on] : parts.presets.getGenreTags())
            if (on)
                selected.push_back (genre);

        writer.writeList (genresId, [&selected] (size_t i) { return std::make_tuple (selected[i]); }, selected.size());

        auto midi = writer.beginElement (midiId);
        parts.midi.saveState (midi);
        midi.endElement();
    }

    writer.write (productNameId, "Tactera 4");
    writer.write (formatVersionId, formatVersion);
    writer.write (productVersionId, productVersion);
}

//==============================================================================
bool TQProjectState::load (Session& session, Parts parts, tqk::Reader& reader, bool isPreset, LoadingMode mode)
{
    if (reader.read<std::uint8_t> (formatVersionId) > formatVersion)
    {
        session.getPopups().addPopupMessage (TQPopupType::newerVersion, {});
        return false;
    }

    const bool tracksOnly = mode == LoadingMode::samplePartOnly || mode == LoadingMode::allButSample;

    // Read and check everything first: nothing below throws once the model starts to change.
    Document d;
    d.applyTemporary = ! isPreset && (mode == LoadingMode::everything || mode == LoadingMode::queued);

    if (! isPreset)
        readProjectSettings (d, session, reader);

    readTracks (d, reader, mode);

    if (! tracksOnly)
        readMix (d, reader);

    // The session's own settings need no render lock: the current preset's file is read
    // here, and the genre selection takes the picker's lock.
    if (! isPreset)
        applyProjectSettings (d, session, parts);

    const bool temporaryAllBefore = isSelectedTrackTemporary (session);
    const auto temporaryChanged = applyTracksAndMix (d, session, parts, isPreset, mode);

    if (d.applyTemporary)
        announceTemporaryRolls (session, parts, temporaryChanged, temporaryAllBefore);

    if (! tracksOnly && d.performance)
        parts.performance.loadState (*d.performance);

    applySamples (d, session, mode);
    return true;
}

void TQProjectState::readProjectSettings (Document& d, Session& session, tqk::Reader& reader)
{
    d.midi = reader.openContainer (midiId);

    const auto selected = reader.readOr (selectedTrackId, (std::uint8_t) 0);
    d.selectedTrack = selected <= numTracks ? selected : (std::uint8_t) 0;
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

    if (isRunningAsPlugin())
        d.syncToHost = reader.readOr (syncToHostId, true);
    else
        d.syncToHost = session.getPlayhead().isSyncedToHost();

    d.tempo = reader.readOr (tempoId, TQPlayhead::defaultTempo);

    if (! TQPlayhead::isValidTempo (d.tempo))
        d.tempo = TQPlayhead::defaultTempo;

    // A document without the element leaves performance mode off.
    d.performanceMode = reader.readOr (performanceModeId, false);
}

void TQProjectState::readTracks (Document& d, tqk::Reader& reader, LoadingMode mode)
{
    for (int i = 0; i < numTracks; ++i)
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
}

void TQProjectState::readMix (Document& d, tqk::Reader& reader)
{
    const auto volume = reader.readOr (masterVolumeId, Session::defaultMasterVolume);
    d.masterVolume = std::isfinite (volume) ? juce::jlimit (0.0f, 1.0f, volume) : Session::defaultMasterVolume;
    d.complexity = juce::jmin<std::uint8_t> (reader.readOr (complexityId, (std::uint8_t) 40), 100);
    d.lockMidiOutputNotes = reader.readOr (lockMidiOutputNotesId, false);
    d.performance = reader.findChild (performanceId);
    d.snapshots = reader.findChild (snapshotsId);

    // Read and checked here, installed under the lock.
    if (d.snapshots)
        d.bank = TQSnapshotState::read (*d.snapshots);
}

void TQProjectState::applyProjectSettings (Document& d, Session& session, Parts parts)
{
    auto& playhead = session.getPlayhead();
    parts.midi.loadState (*d.midi);

    // The stored genres replace the selection, they are not added to it.
    parts.presets.resetGenreRandomTags();

    session.setSelectedTrack (d.selectedTrack);
    session.setSequencerMode (d.sequencerMode);
    session.setAiActive (d.aiActive);
    session.rememberEditorSize (d.editorWidth, d.editorHeight);
    parts.presets.restoreCurrentPreset (d.currentPreset);
    session.setDiceMode (d.diceMode);
    session.setGenerationSelection (d.generationSelection);

    for (auto genre : d.genres)
        parts.presets.toggleGenreRandomTag (genre, true);

    if (isRunningAsPlugin())
        playhead.setSyncToHost (d.syncToHost);

    if (! playhead.isSyncedToHost())
        playhead.setTempo (d.tempo);

    playhead.setPerformanceMode (d.performanceMode);
}

std::array<bool, TQTracks::numTracks> TQProjectState::applyTracksAndMix (const Document& d, Session& session, Parts parts,
                                                                         bool isPreset, LoadingMode mode)
{
    const bool tracksOnly = mode == LoadingMode::samplePartOnly || mode == LoadingMode::allButSample;
    std::array<bool, numTracks> temporaryChanged {};

    // The tracks change between two blocks, from the checked copy: setters only, no file
    // and no pool job.
    const TQRenderLock::ScopedLockType callbackLock (session.getCallbackLock());

    for (int i = 0; i < numTracks; ++i)
    {
        // One hold of the track's lock for all of its settings; the stored roll, when
        // the state brings its own, goes on over its backup or ends the one in force.
        auto& track = *session.getTrack (i);
        temporaryChanged[(size_t) i] = track.applyStoredSettingsAtOnce (d.tracks[(size_t) i], mode,
                                                                        d.applyTemporary ? &d.temporaryBackups[(size_t) i] : nullptr);
    }

    // The undo ring and the bank are emptied in the same hold of the callback lock as the
    // tracks change: an action of the audio thread comes before both or after both, so no
    // record of the state this one replaces survives the load.
    if (! isPreset)
        parts.actions.reset();

    if (! tracksOnly)
    {
        session.setMasterVolume (d.masterVolume, false);
        session.setGlobalComplexityPercentage (d.complexity, true, true);

        if (isRunningAsPlugin() && ! isPreset)
            session.setLockMidiOutputNotes (d.lockMidiOutputNotes);

        if (d.bank != nullptr)
        {
            parts.actions.installSnapshots (*d.bank);
        }
        else
        {
            parts.performance.clearAllSnapshots();
        }
    }

    return temporaryChanged;
}

void TQProjectState::announceTemporaryRolls (Session& session, Parts parts, const std::array<bool, TQTracks::numTracks>& changed,
                                             bool allBefore)
{
    // The host reads the switches from the tracks; it is told of each value that changed
    // (the all-tracks switch shows the selected track, or track 1).
    for (int i = 0; i < numTracks; ++i)
        if (changed[(size_t) i])
            parts.controls.setValueNotifyingHost (TQControlsManager::temporaryTrackId + i,
                                                  session.getTrack (i)->getSettings().isTemporarilyRandom() ? 1.0f : 0.0f);

    if (const bool all = isSelectedTrackTemporary (session); all != allBefore)
        parts.controls.setValueNotifyingHost (TQControlsManager::temporaryAllId, all ? 1.0f : 0.0f);
}

void TQProjectState::applySamples (const Document& d, Session& session, LoadingMode mode)
{
    // The samples last, with no render lock held: each load checks its file on disk and
    // replaces the track's pending load job.
    for (int i = 0; i < numTracks; ++i)
        session.getTrack (i)->applyStoredSample (d.tracks[(size_t) i], mode);
}
