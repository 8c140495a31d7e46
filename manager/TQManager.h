#pragma once

#include "TQLoadingMode.h"
#include "TQActionManager.h"
#include "TQDiceMode.h"
#include "TQSequencerMode.h"
#include "TQGenerationSelection.h"
#include "TQControlsManager.h"
#include "TQMidiLearnActions.h"
#include "TQMidiLearnManager.h"
#include "TQMidiManager.h"
#include "TQOfflineProcessor.h"
#include "TQPerformanceManager.h"
#include "TQPopups.h"
#include "TQPresetManager.h"
#include "TQProjectState.h"
#include "TQSampleManager.h"
#include "TQSession.h"
#include "TQRenderLock.h"
#include "tqkListenerList.h"
#include "tqkReader.h"
#include "tqkSamplePlayer.h"
#include "tqkThreadPool.h"
#include "tqkWriter.h"

#include <juce_audio_utils/juce_audio_utils.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

class TQPlayhead;
class TQTrack;

/** The editor's side of a change of the sequencer mode: the lower panel that the editor shows
    closes. The editor's state implements it. */
class TQLowerPanel
{
public:
    virtual ~TQLowerPanel() = default;
    virtual void closeLowerPanel() = 0;
};

/** The central model: owns the pool, the tracks and every manager for the life of the processor.
    The layers below see it only through the roles of TQSession, each the narrowest that
    serves the part. */
class TQManager final : public TQSession,
                        public TQMidiLearnActions::Session,
                        public TQProjectState::Session
{
public:
    /** Changes of the global settings. Most report the value the manager holds when the
        call is delivered; tracksSwapped carries the two indexes swapped. */
    class Listener
    {
    public:
        /** Calls that can wait for the message thread at once (see tqk::ListenerList): its
            thirteen announcements and the swaps of track pairs. */
        static constexpr int queuedCallCapacity = 64;

        virtual ~Listener() = default;
        virtual void generationSelectionChanged (TQGenerationSelection) {}
        virtual void sequencerModeChanged (TQSequencerMode) {}
        virtual void flamViewActiveChanged (bool) {}
        virtual void selectedTrackChanged (std::uint8_t) {}
        virtual void wasRandomized() {}
        virtual void editorSizeChanged() {}
        virtual void masterVolumeChanged (float) {}
        virtual void diceModeChanged (TQDiceMode) {}
        virtual void aiActiveChanged (bool) {}
        virtual void lockMidiOutputNotesChanged (bool) {}
        virtual void hoverStateChanged (bool) {}
        virtual void globalComplexityChanged (std::uint8_t) {}
        virtual void tracksSwapped (std::uint8_t, std::uint8_t) {}
    };

    /** The callback lock is the one that the render runs under; popups go to the editor's overlay. */
    TQManager (const TQRenderLock& callbackLock, TQPlayhead& playhead, TQPopups& popups);
    ~TQManager() override;

    const TQRenderLock& getCallbackLock() const noexcept override   { return callbackLock; }
    TQPlayhead& getPlayhead() noexcept override              { return playhead; }
    tqk::ThreadPool& getThreadPool() noexcept override       { return pool; }
    TQPopups& getPopups() noexcept override                  { return popups; }
    TQMidiManager& getMidiManager() noexcept                 { return midiManager; }
    TQMidiLearnManager& getMidiLearnManager() noexcept       { return midiLearnManager; }
    TQMidiLearnActions& getMidiLearnActions() noexcept       { return midiLearnActions; }
    TQActionManager& getActionManager() noexcept             { return actionManager; }
    TQPerformanceManager& getPerformanceManager() noexcept   { return performanceManager; }
    TQControlsManager& getControlsManager() noexcept         { return controlsManager; }
    TQPresetManager& getPresetManager() noexcept             { return presetManager; }
    TQSampleManager& getSampleManager() noexcept             { return sampleManager; }

    float getMasterVolume() const noexcept override          { return masterVolume.load(); }

    /** The live track at that index, or null outside 0 to 7. */
    TQTrack* getTrack (int index) const noexcept override
    {
        if (! juce::isPositiveAndBelow (index, numTracks))
            return nullptr;

        return tracks[(size_t) ((slotOrder.load (std::memory_order_acquire) >> (3 * index)) & 7u)].get();
    }

    TQSample* getTrackSample (int index) const noexcept override;
    bool isTrackSampleLocked (int index) const noexcept override;
    std::uint8_t getPatternComplexity (int index) const override;

    /** Every track, in no particular order of their slots (getTrack gives the track of a slot). */
    std::array<std::unique_ptr<TQTrack>, numTracks>& getTracks() noexcept   { return tracks; }

    juce::AudioFormatManager& getFormatManager() noexcept    { return formatManager; }
    juce::AudioThumbnailCache& getThumbnailCache() noexcept override  { return thumbnailCache; }
    tqk::SamplePlayer& getPreviewPlayer() noexcept           { return previewPlayer; }

    std::uint8_t getGlobalComplexityPercentage() const noexcept override   { return globalComplexityPercentage.load(); }
    std::uint8_t getSelectedTrack() const noexcept override                { return selectedTrack.load(); }
    bool getLockMidiOutputNotes() const noexcept override                  { return lockMidiOutputNotes.load(); }
    TQDiceMode getDiceMode() const noexcept override                       { return diceMode.load(); }
    TQGenerationSelection getGenerationSelection() const noexcept override { return generationSelection.load(); }

    /** Stores the master volume, brought into 0..1; non-finite values are ignored. Unless
        it comes from the host, a plug-in sends it to host parameter 0. */
    void setMasterVolume (float newVolume, bool fromHost = false) override;

    /** Where the performance cue and solo flags live (the processor; set at start-up, null
        when it goes). */
    void setPerformanceFlags (TQPerformanceFlags* flags) noexcept   { performanceManager.setFlags (flags); }

    void getPerformanceFlags (std::array<bool, numTracks>& cue, std::array<bool, numTracks + 1>& solo) const override;

    //==============================================================================
    // Global settings. A setter given the current value does nothing, except
    // setSequencerMode, which always announces the mode.
    void setGlobalComplexityPercentage (std::uint8_t percent, bool notifyHost, bool notifyListeners) override;
    void setDiceMode (TQDiceMode mode) override;
    void setAiActive (bool on) override;
    void setGenerationSelection (TQGenerationSelection selection) override;
    /** 0 all tracks, 1 to 8 one track; other values are ignored. */
    void setSelectedTrack (std::uint8_t track) override;
    void setSequencerMode (TQSequencerMode mode) override;
    void setFlamViewActive (bool on) override;
    void setLockMidiOutputNotes (bool on) override;

    /** Where a mode change closes the lower panel; null for none (set once, at start-up). */
    void setLowerPanel (TQLowerPanel* panel) noexcept   { lowerPanel = panel; }

    /** Exchanges two tracks (0 to 7); colours and icons stay with the positions and the
        selection follows the track it showed. */
    void swapTracks (std::uint8_t a, std::uint8_t b);

    /** Loads a random other file of its folder into every unlocked track, as one undo step. */
    void randomizeSamples();

    bool isAiActive() const noexcept override                     { return aiActive.load(); }
    TQSequencerMode getSequencerMode() const noexcept override    { return sequencerMode.load(); }
    bool isFlamViewActive() const noexcept                        { return flamViewActive.load(); }

    void addListener (Listener* l)      { listeners.add (l); }
    void removeListener (Listener* l)   { listeners.remove (l); }

    //==============================================================================
    /** Writes the project (isPreset false) or preset content into the writer's open container. */
    void saveState (tqk::Writer& writer, bool isPreset) override;

    /** Applies a project or preset document (see TQProjectState::load): the whole document is
        read and checked first, the tracks change under the processor's callback lock, the
        samples load after it. A document the reader rejects throws and leaves the model as it
        was; one of a newer format shows the newer-version popup and changes nothing (false). */
    bool loadState (tqk::Reader& reader, bool isPreset, LoadingMode mode);

    //==============================================================================
    // Presets of the library (message thread).

    /** Loads the preset of that key: the library reads its file, the session applies it and
        the library makes it the current preset (a load of everything) or the pending one (a
        queued load, which starts the transport). A file that cannot be read changes nothing;
        a damaged one changes nothing but shows the failed-load popup. */
    void loadPreset (const juce::String& key, LoadingMode mode)   { loadPreset (presetManager, key, mode); }

    /** The same from another library over a folder of its own (tools, tests). */
    void loadPreset (TQPresetManager& library, const juce::String& key, LoadingMode mode);

    /** Previews the preset of that key as a queued load, keeping the state from before the
        first preview; an empty key ends the preview and brings that state back (stopping the
        transport if the preview started it). The pending key already previewed does nothing. */
    void previewPreset (const juce::String& key)   { previewPreset (presetManager, key); }
    void previewPreset (TQPresetManager& library, const juce::String& key);

    /** Ends the preview of the session's own library. */
    void endPresetPreview() override                  { previewPreset ({}); }

    //==============================================================================
    // What the tracks and the managers below ask of the session.
    void setValueNotifyingHost (int parameterIndex, float value) override;
    /** The dice entry point: track 0 rolls all tracks, 1 to 8 one; absent options take the
        current settings. */
    void randomize (std::uint8_t track, bool useAi, std::optional<TQDiceMode> mode = {},
                    std::optional<TQGenerationSelection> selection = {});

    /** Rolls one track (1 to 8) or all (0) in one undo step, as the dice entry points do:
        in RANDOM mode the source presets are picked first and nothing happens when none
        was found. Returns whether a roll took place. */
    bool rollTracks (std::uint8_t trackNumber, bool useAi, TQDiceMode mode, TQGenerationSelection selection,
                     bool undoStep = true) override;

    bool isAnyGenreSelectedForAi() const override;

    void randomizeTemporarily (std::uint8_t track, TQDiceMode mode) override;
    PresetChoice takePresetForRoll (TQDiceMode mode, juce::Random& random) override;
    int getMidiOutputChannel (int trackIndex) const noexcept override;
    std::array<std::uint8_t, numTracks> getMidiImportNotes() const override;
    bool isCueHeld() const noexcept override;

    /** Replaces the patterns of the unlocked tracks with the hits of a standard MIDI file. */
    void importMidiFile (const juce::File& file);

    /** Writes the pattern of one track (1 to 8) or of every unmuted track (0) as a MIDI file;
        true when the whole file was written. An existing file is replaced only then. */
    bool exportMidiFile (const juce::File& file, std::uint8_t trackIndex);

    /** Starts the offline render of one track (1 to 8) or the mix (0) into a WAV file, with
        the keep-tails setting; onDone runs on the message thread once the file is in place.
        False when it did not start: while another export runs, or (with a popup) when there
        is nothing to render or the file cannot be written; an existing file is then kept. */
    bool exportAudio (std::uint8_t trackIndex, const juce::File& file, std::function<void()> onDone);

    TQOfflineProcessor& getOfflineProcessor() noexcept   { return *offlineProcessor; }

    static constexpr float defaultMasterVolume = TQProjectState::Session::defaultMasterVolume;

    /** The editor's last size, kept with the project: the editor stores it when it is
        resized, a host thread's save reads it. */
    int getEditorWidth() const noexcept override          { return editorWidth.load(); }
    int getEditorHeight() const noexcept override         { return editorHeight.load(); }
    void rememberEditorSize (int width, int height) noexcept override   { editorWidth = width; editorHeight = height; }

    /** The control panel's lock toggle; while it is on, every track is in lock-steps mode. */
    bool isLockModeActive() const noexcept override       { return lockMode.load(); }
    void setLockMode (bool on) noexcept override          { lockMode = on; }

    /** Whether an audio export lets the last notes ring out. */
    bool getKeepTails() const noexcept                    { return keepTails.load(); }
    void setKeepTails (bool keep) noexcept                { keepTails = keep; }

    /** The sequencer's custom-steps toggle: a click on a row then cycles the joins of a group. */
    bool isCustomStepsActive() const noexcept             { return customStepsActive.load(); }
    void setCustomStepsActive (bool on) noexcept          { customStepsActive = on; }

private:
    /** The tests' one way to the settings lock, to stand for a busy thread. */
    friend struct TQManagerTestAccess;

    /** Taken around the announcements of some global settings; the last of the render locks,
        so that a listener call made inside it waits until it is released. */
    TQRenderLock settingsLock { TQRenderLock::Rank::settings };

    /** Held for a whole roll, from the pick of its presets to the last track that takes one,
        so that two rolls never share the picked-preset queue. Taken before any other lock. */
    juce::CriticalSection rollLock;

    /** Applies a preset document that the library has read; false (with the library's
        popup, the model unchanged) when it is refused. */
    bool applyPreset (TQPresetManager& library, const TQPresetManager::PresetDocument& document, LoadingMode mode);

    /** Applies a preset document held in memory; throws and returns as loadState does. */
    bool loadPresetState (const juce::MemoryBlock& document, LoadingMode mode);

    /** The parts whose content a project state or a preset holds. */
    TQProjectState::Parts stateParts() noexcept
    {
        return { performanceManager, actionManager, midiManager, presetManager, controlsManager };
    }

    const TQRenderLock& callbackLock;
    TQPlayhead& playhead;
    TQPopups& popups;
    TQLowerPanel* lowerPanel = nullptr;

    tqk::ThreadPool pool;
    TQMidiLearnManager midiLearnManager;
    TQActionManager actionManager;
    TQPerformanceManager performanceManager;
    TQMidiManager midiManager;
    TQControlsManager controlsManager;
    /** The one thumbnail cache of the process, made with the first instance. */
    static juce::AudioThumbnailCache& sharedThumbnailCache();

    juce::AudioFormatManager formatManager;   // before the sample manager, which takes its wildcard
    TQPresetManager presetManager;
    TQSampleManager sampleManager;
    TQMidiLearnActions midiLearnActions { *this, { controlsManager, sampleManager, performanceManager, actionManager } };
    juce::AudioThumbnailCache& thumbnailCache = sharedThumbnailCache();
    tqk::SamplePlayer previewPlayer { 0.708f };
    // The tracks stay where they were made; swapTracks changes only which slot each one
    // stands in: three bits per slot, slot i's track at bits 3i to 3i + 2.
    std::array<std::unique_ptr<TQTrack>, numTracks> tracks;
    std::atomic<std::uint32_t> slotOrder { 0 | 1u << 3 | 2u << 6 | 3u << 9 | 4u << 12 | 5u << 15 | 6u << 18 | 7u << 21 };

    // Global settings read by the tracks and their dice (0 to 100; 0 all tracks, 1 to 8 one).
    std::atomic<std::uint8_t> globalComplexityPercentage { 40 };
    std::atomic<std::uint8_t> selectedTrack { 0 };
    std::atomic<bool> lockMidiOutputNotes { false };
    std::atomic<TQDiceMode> diceMode { TQDiceMode::random };
    std::atomic<TQGenerationSelection> generationSelection { TQGenerationSelection::all };

    // Written by the editor and a state load, read by a host thread's save.
    std::atomic<int> editorWidth { 1024 };
    std::atomic<int> editorHeight { 768 };

    // Written by the panels and MIDI learn on the message thread.
    std::atomic<bool> lockMode { false };
    std::atomic<bool> keepTails { false };
    std::atomic<bool> customStepsActive { false };

    std::atomic<float> masterVolume { defaultMasterVolume };
    std::atomic<TQSequencerMode> sequencerMode { TQSequencerMode::steps };
    std::atomic<bool> flamViewActive { false };
    std::atomic<bool> aiActive { false };

    tqk::ListenerList<Listener> listeners;

    // Last, so that a running export ends before anything it was built from goes.
    std::unique_ptr<TQOfflineProcessor> offlineProcessor;

    /** Keeps every track's infinity variation prepared: one timer for all the tracks, so
        that an instance wakes the message thread once per tick, not once per track. A
        variation is played only when a running pattern restarts, so the clock ticks only
        while the transport plays or the performance mode runs the tracks; a stopped instance
        keeps no timer. */
    struct RemixClock : juce::Timer, TQPlayhead::Listener
    {
        static constexpr int tickMilliseconds = 25;

        explicit RemixClock (TQManager& m) : owner (m)   {}
        ~RemixClock() override                          { stopTimer(); }
        void timerCallback() override;
        void playingChanged (bool) override             { update(); }
        void performanceModeChanged (bool) override     { update(); }

        /** Starts the clock when the tracks can run, stops it when they cannot. */
        void update();
        bool isNeeded() const;
        TQManager& owner;
    } remixClock { *this };

public:
    /** Whether the infinity variations are being prepared (for tests and diagnostics). */
    bool isPreparingInfinityVariations() const noexcept   { return remixClock.isTimerRunning(); }

private:

    JUCE_DECLARE_NON_COPYABLE (TQManager)
};
