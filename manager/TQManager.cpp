/*
 * Ties the tracks, the managers and the session-wide settings together for the editor, the host
 * and the render. A typical setter rejects or clamps its value, returns early when nothing
 * changes, stores the value and then tells the listeners; some also tell the host through
 * controlsManager. Dice mode, generation selection and AI depend on one another, so setting one
 * may change another. A roll has presetManager pick keys, lets the tracks randomize, then discards
 * the leftovers. A preset goes from its document through applyPreset and loadPresetState to
 * loadState. settingsLock guards several settings and their announcements, callbackLock the track
 * order, and rollLock a whole roll.
 */
#include "TQManager.h"

#include "TQHostValueMap.h"
#include "TQSessionMidiFiles.h"
#include "TQPlayhead.h"
#include "TQRunMode.h"
#include "TQTrack.h"
#include "TQTrackRoll.h"

#include <cmath>
#include <memory>

namespace
{
    // Lets the constructor register the formats inside its initialiser list, before sampleManager
    // receives the manager. The count check keeps registration to one time, as JUCE asserts in
    // debug builds when a format is added twice.
    juce::AudioFormatManager& withBasicFormats (juce::AudioFormatManager& formats)
    {
        if (formats.getNumKnownFormats() == 0)
            formats.registerBasicFormats();

        return formats;
    }
}

juce::AudioThumbnailCache& TQManager::sharedThumbnailCache()
{
    // The cache's own thread reads the files of thumbnails given a source; the waveforms here
    // are drawn from the samples already decoded in memory and are never given one, so the
    // thread would only idle. It is stopped once, and the cache then serves every instance
    // for the life of the process: nothing is ever stored in it.
    static juce::AudioThumbnailCache cache (8 * numTracks);
    // Being static, this runs on the first call only. stopThread waits up to 1000 ms for the
    // thread to end, so later callers pay nothing.
    static const bool threadStopped = cache.getTimeSliceThread().stopThread (1000);
    juce::ignoreUnused (threadStopped);
    return cache;
}

// The managers are handed *this while no track exists yet, so their constructors must not reach
// for one. The tracks come in the body, since they need the managers as listener and as receiver
// of loaded files.
TQManager::TQManager (const TQRenderLock& lock, TQPlayhead& ph, TQPopups& popupSink)
    : callbackLock (lock),
      playhead (ph),
      popups (popupSink),
      midiLearnManager (popupSink),
      actionManager (*this, lock),
      performanceManager (*this, actionManager, lock),
      midiManager (*this, performanceManager, &midiLearnManager),
      controlsManager (*this, actionManager),
      presetManager (*this),
      sampleManager (*this, withBasicFormats (formatManager), callbackLock)
{
    for (int i = 0; i < numTracks; ++i)
    {
        tracks[(size_t) i] = std::make_unique<TQTrack> (*this, formatManager, (std::uint8_t) i, playhead);
        tracks[(size_t) i]->addListener (&performanceManager);

        // A file loaded from outside the library is remembered among the user samples.
        tracks[(size_t) i]->getSample().setOnFileLoaded ([this] (const tqk::File& f) { sampleManager.addToUserSamples (f); });
    }

    offlineProcessor = std::make_unique<TQOfflineProcessor> (*this, playhead, callbackLock);

    // The factory "Empty" preset keeps the default pattern and sounds; then the first roll
    // of all tracks (nothing happens with an empty library).
    midiLearnManager.setActionHandler (&midiLearnActions);

    // Must come before the roll, which would otherwise replace the default pattern and sounds that
    // this preset is to keep.
    presetManager.createEmptyPreset();
    rollTracks (0, false, TQDiceMode::random, TQGenerationSelection::all);
    playhead.addListener (&remixClock);
    // The listener hears only later announcements, so a playhead that is already running needs
    // this call to start the clock.
    remixClock.update();
}

bool TQManager::RemixClock::isNeeded() const
{
    return owner.playhead.isPlaying() || owner.playhead.isInPerformanceMode();
}

// Brings the timer in line with isNeeded(). A running timer is left alone because startTimer would
// begin its interval again, and frequent announcements could then keep putting off the tick.
void TQManager::RemixClock::update()
{
    if (! isNeeded())
        stopTimer();
    else if (! isTimerRunning())
        startTimer (tickMilliseconds);
}

// Prepares the tracks' remixes from the timer, and so on the message thread. The work comes before
// the check, so one more preparation still happens after the playhead has stopped.
void TQManager::RemixClock::timerCallback()
{
    for (auto& track : owner.tracks)
        if (track != nullptr)
            track->prepareInfinityRemix();

    // Stopped, this was the last tick; the playhead's announcements start the clock again.
    if (! isNeeded())
        stopTimer();
}

TQSample* TQManager::getTrackSample (int index) const noexcept
{
    auto* track = getTrack (index);
    return track != nullptr ? &track->getSample() : nullptr;
}

bool TQManager::isTrackSampleLocked (int index) const noexcept
{
    auto* track = getTrack (index);
    return track != nullptr && track->getSettings().isSampleLocked();
}

// Steps and range are taken from one getPatternState() result, so they describe the same pattern.
// An index without a track gives 0.
std::uint8_t TQManager::getPatternComplexity (int index) const
{
    auto* track = getTrack (index);

    if (track == nullptr)
        return 0;

    const auto pattern = track->getPatternState();
    return TQTrackBase::computeComplexity (pattern.steps, pattern.range);
}

TQManager::~TQManager()
{
    // The listener goes first: an announcement arriving after stopTimer could otherwise start the
    // clock again during teardown.
    playhead.removeListener (&remixClock);
    remixClock.stopTimer();
    midiLearnManager.setActionHandler (nullptr);

    // Running jobs are told to stop first; one that does not within the bound goes on alone,
    // holding only what it shares with its part.
    TQOfflineProcessor::close (std::move (offlineProcessor));
    pool.stopAllJobs();

    // Tracks are destroyed here, while the managers still exist, because their file callback
    // captures this and uses sampleManager, and performanceManager is their listener.
    for (auto& t : tracks)
        t.reset();
}

void TQManager::setMasterVolume (float newVolume, bool fromHost)
{
    // NaN would pass through jlimit and never compare equal to the stored volume, so non-finite
    // values are dropped before either step.
    if (! std::isfinite (newVolume))
        return;

    newVolume = juce::jlimit (0.0f, 1.0f, newVolume);

    // Compared after clamping, so 1.5 sent while the volume is already 1.0 counts as no change and
    // tells nobody. fromHost keeps a value that came from the host from being sent back to it.
    if (newVolume == masterVolume.load())
        return;

    {
        const TQRenderLock::ScopedLockType sl (settingsLock);
        masterVolume = newVolume;
        listeners.call ([this] (Listener& l) { l.masterVolumeChanged (masterVolume.load()); });
    }

    // The host is told outside the settings lock, which the host's own thread may want.
    if (! fromHost)
        controlsManager.setValueNotifyingHost (0, newVolume);   // nothing in the standalone program
}

void TQManager::setGlobalComplexityPercentage (std::uint8_t percent, bool notifyHost, bool notifyListeners)
{
    // Clamped before the comparison: 180 becomes 100, and is ignored when 100 is already set.
    percent = juce::jmin<std::uint8_t> (percent, 100);

    if (percent == globalComplexityPercentage.load())
        return;

    globalComplexityPercentage = percent;

    if (notifyHost)
        controlsManager.setValueNotifyingHost (TQControlsManager::complexityId, TQHostValueMap::Percent::normalised (percent));

    if (notifyListeners)
        listeners.call ([this] (Listener& l) { l.globalComplexityChanged (globalComplexityPercentage.load()); });
}

// Keeps two rules: remix goes only with the pattern selection, and AI only with random. Switching
// to remix with sounds selected therefore first moves the selection to pattern, then turns AI off,
// and only then stores the mode. The dependent values are written directly rather than through
// their setters, which could call back into this method.
void TQManager::setDiceMode (TQDiceMode mode)
{
    if (mode == diceMode.load() || (std::uint8_t) mode > 2)
        return;

    if (mode == TQDiceMode::remix && generationSelection.load() != TQGenerationSelection::pattern)
    {
        generationSelection = TQGenerationSelection::pattern;
        const TQRenderLock::ScopedLockType sl (settingsLock);
        listeners.call ([this] (Listener& l) { l.generationSelectionChanged (generationSelection.load()); });
    }

    if (mode != TQDiceMode::random && aiActive.load())
    {
        aiActive = false;
        listeners.call ([this] (Listener& l) { l.aiActiveChanged (aiActive.load()); });
    }

    diceMode = mode;
    listeners.call ([this] (Listener& l) { l.diceModeChanged (diceMode.load()); });
}

void TQManager::setAiActive (bool on)
{
    if (on == aiActive.load())
        return;

    // Random has to be in place before AI goes on, because the other modes turn AI off. When the
    // mode is already random the call returns at once.
    if (on)
        setDiceMode (TQDiceMode::random);

    aiActive = on;
    listeners.call ([this] (Listener& l) { l.aiActiveChanged (aiActive.load()); });
}

void TQManager::setGenerationSelection (TQGenerationSelection selection)
{
    if (selection == generationSelection.load() || (std::uint8_t) selection > 2)
        return;

    generationSelection = selection;

    // The other half of the remix rule in setDiceMode: leaving pattern while in remix falls back
    // to random. The selection is already stored, so a listener to the mode change reads the new
    // one.
    if (selection != TQGenerationSelection::pattern && diceMode.load() == TQDiceMode::remix)
        setDiceMode (TQDiceMode::random);

    const TQRenderLock::ScopedLockType sl (settingsLock);
    listeners.call ([this] (Listener& l) { l.generationSelectionChanged (generationSelection.load()); });
}

// 0 stands for all tracks and 1 to numTracks for single ones, so track 3 is slot 2.
void TQManager::setSelectedTrack (std::uint8_t track)
{
    if (track == selectedTrack.load() || track > numTracks)
        return;

    // The host's all-tracks temporary switch shows the selected track (track 1 for all).
    const auto shownByTemporaryAll = [this]
    {
        const auto selected = selectedTrack.load();
        auto* t = getTrack (selected == 0 ? 0 : selected - 1);
        return t != nullptr && t->getSettings().isTemporarilyRandom();
    };
    // Sampled before the selection changes and compared afterwards, so the host hears of the
    // switch only when its shown state differs between the two selections.
    const bool shownBefore = shownByTemporaryAll();

    {
        const TQRenderLock::ScopedLockType sl (settingsLock);
        selectedTrack = track;
        listeners.call ([this] (Listener& l) { l.selectedTrackChanged (selectedTrack.load()); });
    }

    if (const bool shown = shownByTemporaryAll(); shown != shownBefore)
        controlsManager.setValueNotifyingHost (TQControlsManager::temporaryAllId, shown ? 1.0f : 0.0f);
}

// There is no early return for an unchanged mode: choosing the current mode again still leaves the
// flam view, closes the lower panel and tells the listeners.
void TQManager::setSequencerMode (TQSequencerMode mode)
{
    if ((std::uint8_t) mode > 4)
        return;

    if (flamViewActive.load())
    {
        flamViewActive = false;
        listeners.call ([this] (Listener& l) { l.flamViewActiveChanged (flamViewActive.load()); });
    }

    sequencerMode = mode;

    if (lowerPanel != nullptr)
        lowerPanel->closeLowerPanel();

    listeners.call ([this] (Listener& l) { l.sequencerModeChanged (sequencerMode.load()); });
}

void TQManager::setFlamViewActive (bool on)
{
    if (on == flamViewActive.load())
        return;

    flamViewActive = on;
    listeners.call ([this] (Listener& l) { l.flamViewActiveChanged (flamViewActive.load()); });
}

void TQManager::setLockMidiOutputNotes (bool on)
{
    if (on == lockMidiOutputNotes.load())
        return;

    const TQRenderLock::ScopedLockType sl (settingsLock);
    lockMidiOutputNotes = on;
    listeners.call ([this] (Listener& l) { l.lockMidiOutputNotesChanged (lockMidiOutputNotes.load()); });
}

//==============================================================================
void TQManager::swapTracks (std::uint8_t a, std::uint8_t b)
{
    if (a >= numTracks || b >= numTracks)
        return;

    auto* ta = getTrack (a);
    auto* tb = getTrack (b);
    // Read before the exchange, because ta and tb change places below: colourA then goes to the
    // track that has arrived in slot a.
    const auto colourA = ta->getSettings().getColourIndex(), colourB = tb->getSettings().getColourIndex();
    const auto iconA = ta->getSettings().getIconName(), iconB = tb->getSettings().getIconName();

    {
        // The render walks the track slots: exchange them between two blocks. The new order
        // is published in one store, so that a reader outside the callback lock (the host
        // reading a parameter) never finds one track in two slots.
        const TQRenderLock::ScopedLockType sl (callbackLock);
        // Each slot has three bits holding the number of its track, slot 0 lowest. If slots 0 and
        // 2 hold tracks 0 and 2, the mask clears bits 0-2 and 6-8, then 2 goes into the low bits
        // and 0 into bits 6-8. The tracks array itself is not reordered. With a equal to b the
        // word comes out unchanged.
        auto order = slotOrder.load();
        const auto ownerOf = [&order] (int slot) { return (order >> (3 * slot)) & 7u; };
        const auto oa = ownerOf (a), ob = ownerOf (b);
        order &= ~((7u << (3 * a)) | (7u << (3 * b)));
        order |= (ob << (3 * a)) | (oa << (3 * b));
        slotOrder.store (order);
        std::swap (ta, tb);
        ta->setIndex (a);
        tb->setIndex (b);
    }

    if (a != b)
    {
        ta->setColourIndex (colourA);
        tb->setColourIndex (colourB);
        ta->setIconName (iconA);
        tb->setIconName (iconB);
    }

    listeners.call ([a, b] (Listener& l) { l.tracksSwapped (a, b); });

    const auto selected = selectedTrack.load();

    if (selected == a + 1)
        setSelectedTrack ((std::uint8_t) (b + 1));
    else if (selected == b + 1)
        setSelectedTrack ((std::uint8_t) (a + 1));

    // With all tracks selected the number stays 0, yet slot 0 stands for the selection and now
    // holds another track, so the listeners are told again.
    if (selectedTrack.load() == 0 && (a == 0 || b == 0))
        listeners.call ([] (Listener& l) { l.selectedTrackChanged (0); });
}

void TQManager::randomizeSamples()
{
    // Paired with endAction below; a return added between them would leave the action open.
    actionManager.startAction();

    // A locked track keeps its sound, as it keeps its pattern.
    for (std::uint8_t i = 0; i < numTracks; ++i)
        if (auto* track = getTrack (i); track != nullptr && ! track->getSettings().isTrackLocked())
            sampleManager.loadRandomSampleFromFolder (i);

    {
        const TQRenderLock::ScopedLockType sl (settingsLock);
        listeners.call ([] (Listener& l) { l.wasRandomized(); });
    }

    actionManager.endAction();
}

//==============================================================================
void TQManager::saveState (tqk::Writer& writer, bool isPreset)
{
    TQProjectState::save (*this, stateParts(), writer, isPreset);
}

bool TQManager::loadState (tqk::Reader& reader, bool isPreset, LoadingMode mode)
{
    return TQProjectState::load (*this, stateParts(), reader, isPreset, mode);
}

//==============================================================================
void TQManager::loadPreset (TQPresetManager& library, const juce::String& key, LoadingMode mode)
{
    const auto document = library.readPresetForLoad (key, mode);

    // presetLoaded follows only a successful load, so a document that is missing, refused or
    // throws never becomes the loaded preset.
    if (document && applyPreset (library, *document, mode))
        library.presetLoaded (*document, mode);
}

bool TQManager::applyPreset (TQPresetManager& library, const TQPresetManager::PresetDocument& document, LoadingMode mode)
{
    // A pack's preset names its samples below the library or the pack's folder.
    const auto sampleScope = document.sampleScope();

    // Reading may throw on a damaged document. Here that becomes a report and false, so the
    // exception does not reach the callers of loadPreset.
    try
    {
        // A preset of a newer format has said so itself and changes nothing.
        return loadPresetState (document.data, mode);
    }
    catch (const std::exception&)
    {
        library.reportPresetLoadFailed (document.key);
        return false;
    }
}

bool TQManager::loadPresetState (const juce::MemoryBlock& document, LoadingMode mode)
{
    // The stream reads the block in place without copying it, which is fine as loading finishes
    // before this function returns.
    juce::MemoryInputStream in (document, false);
    tqk::Reader r (in);
    return loadState (r, true, mode);
}

// A non-empty key starts or changes a preview, and an empty key ends it and brings back the
// earlier state. An empty key with nothing pending is caught by the first check.
void TQManager::previewPreset (TQPresetManager& library, const juce::String& key)
{
    if (key == library.getPendingPresetKey())
        return;

    // Saved only when no preview is pending. Going from one previewed preset straight to another
    // keeps the state from before the first, which is the one to return to.
    if (library.getPendingPresetKey().isEmpty())
    {
        juce::MemoryBlock before;

        {
            // The inner scope matters: a MemoryOutputStream trims its block to the written size
            // when destroyed, and that must happen before the block is moved away.
            juce::MemoryOutputStream out (before, false);
            tqk::Writer w (out);
            saveState (w, true);
            w.finish();
        }

        library.keepStateBeforePreview (std::move (before));
    }

    if (key.isNotEmpty())
    {
        loadPreset (library, key, LoadingMode::queued);
    }
    else
    {
        // A failed restore is swallowed so that endPreview and notePreviewed still run and the
        // preview does not stay open.
        try
        {
            loadPresetState (library.stopPreview(), LoadingMode::everything);
        }
        catch (const std::exception&)
        {
        }

        library.endPreview();
    }

    library.notePreviewed (key);
}

void TQManager::importMidiFile (const juce::File& file)
{
    TQSessionMidiFiles::importFile (*this, file);
}

bool TQManager::exportMidiFile (const juce::File& file, std::uint8_t trackIndex)
{
    return TQSessionMidiFiles::exportFile (*this, file, trackIndex);
}

bool TQManager::exportAudio (std::uint8_t trackIndex, const juce::File& file, std::function<void()> onDone)
{
    // The render takes the callback lock itself, only while it copies the tracks and takes
    // a share of their decoded sounds, so the live audio goes on meanwhile.
    const auto result = offlineProcessor->renderToFile (trackIndex, file, keepTails.load(), std::move (onDone),
                                                        [this] { popups.addPopupMessage (TQPopupType::audioExportFailed, {}); });

    // True means the render has started, not that the file is finished; later failures arrive
    // through the callback above. A busy processor returns false without a message, while other
    // refusals show the popup.
    if (result == TQOfflineProcessor::Start::started)
        return true;

    if (result != TQOfflineProcessor::Start::busy)
        popups.addPopupMessage (TQPopupType::audioExportFailed, {});

    return false;
}

//==============================================================================
bool TQManager::rollTracks (std::uint8_t trackNumber, bool useAi, TQDiceMode mode, TQGenerationSelection selection,
                            bool undoStep)
{
    if (trackNumber > numTracks)
        return false;

    // Held for the whole roll, since the picked keys are shared state in presetManager: a second
    // roll in between could take or clear the keys of this one.
    const juce::ScopedLock rl (rollLock);

    auto& presets = presetManager;

    if (mode == TQDiceMode::random)
    {
        // Picks eight keys for all tracks or one for a single track. With none found the roll ends
        // here, before startAction, so no empty undo step is left behind.
        const auto level = TQPresetManager::levelForComplexity (getGlobalComplexityPercentage());
        presets.pickRandomPresets (trackNumber == 0 ? 8 : 1, useAi, selection == TQGenerationSelection::sounds, level);

        if (! presets.hasPickedPresets())
            return false;
    }

    auto& actions = actionManager;

    if (undoStep)
        actions.startAction();

    // A roll of all tracks that makes new patterns starts the linear group from empty
    // patterns, so that the grouped tracks share out the steps afresh.
    if (trackNumber == 0 && mode != TQDiceMode::remix && selection != TQGenerationSelection::sounds)
        for (int i = 0; i < numTracks; ++i)
            if (auto* t = getTrack (i); t != nullptr && t->getSettings().isLinearGroupActive())
                t->resetKeepingLockedSteps();

    for (int i = 0; i < numTracks; ++i)
        if (trackNumber == 0 || trackNumber == i + 1)
            if (auto* t = getTrack (i))
                t->randomizeAll (mode, selection);

    // Keys that locked tracks did not take never feed a later roll.
    presets.clearPickedPresets();

    if (undoStep)
        actions.endAction();

    return true;
}

bool TQManager::isAnyGenreSelectedForAi() const
{
    for (const auto& [tag, selected] : presetManager.getGenreTags())
        if (selected)
            return true;

    return false;
}

void TQManager::setValueNotifyingHost (int parameterIndex, float value)
{
    controlsManager.setValueNotifyingHost (parameterIndex, value);
}

void TQManager::randomize (std::uint8_t track, bool useAi, std::optional<TQDiceMode> mode,
                           std::optional<TQGenerationSelection> selection)
{
    controlsManager.randomize (track, useAi, mode, selection);
}

// Always a pattern roll without AI, which suits remix as well as the other modes. The scoped
// object has to live until randomize returns, so that the edit counts as temporary throughout.
void TQManager::randomizeTemporarily (std::uint8_t track, TQDiceMode mode)
{
    const TQActionManager::ScopedTemporaryEdit temporary;
    controlsManager.randomize (track, false, mode, TQGenerationSelection::pattern);
}

void TQManager::getPerformanceFlags (std::array<bool, numTracks>& cue, std::array<bool, numTracks + 1>& solo) const
{
    for (size_t i = 0; i < cue.size(); ++i)
        cue[i] = performanceManager.getCueFlag ((int) i);

    for (size_t i = 0; i < solo.size(); ++i)
        solo[i] = performanceManager.getSoloFlag ((int) i);
}

// Smart mode draws a preset with the track's own random source; the other modes take a key picked
// by rollTracks. An empty key leaves file and fewCandidates at their defaults.
TQSession::PresetChoice TQManager::takePresetForRoll (TQDiceMode mode, juce::Random& trackRandom)
{
    PresetChoice choice;
    choice.key = mode == TQDiceMode::smart ? presetManager.getRandomSmartPreset (trackRandom)
                                           : presetManager.takePickedPreset();

    if (choice.key.isNotEmpty())
    {
        choice.file = presetManager.getPresetFile (choice.key);
        choice.fewCandidates = presetManager.isFewCandidates();
    }

    return choice;
}

int TQManager::getMidiOutputChannel (int trackIndex) const noexcept
{
    // Indices past the last track wrap round instead of running off the end: numTracks + 2 gives
    // the channel of track index 2.
    return midiManager.getTrackOutputChannel ((std::uint8_t) ((size_t) trackIndex % (size_t) numTracks));
}

std::array<std::uint8_t, TQManager::numTracks> TQManager::getMidiImportNotes() const
{
    return midiManager.getMidiImportNotes();
}

bool TQManager::isCueHeld() const noexcept
{
    return performanceManager.isHoldCue();
}
