#pragma once

#include "LoadingMode.h"
#include "TQActionManager.h"
#include "TQDiceMode.h"
#include "TQEditorPanel.h"
#include "TQSequencerMode.h"
#include "TQGenerationSelection.h"
#include "TQControlsManager.h"
#include "TQMidiManager.h"
#include "TQPerformanceManager.h"
#include "TQPopupController.h"
#include "TQPresetManager.h"
#include "TQSampleManager.h"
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
class TQProcessor;
class TQTrack;

/** The central model: owns the pool, the tracks and every manager for the life of the processor. */
class TQManager
{
public:
    /** Changes of the global settings. Most report the value the manager holds when the
        call is delivered; tracksSwapped carries the two indexes swapped. */
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void generationSelectionChanged (TQGenerationSelection) {}
        virtual void sequencerModeChanged (TQSequencerMode) {}
        virtual void flamViewActiveChanged (bool) {}
        virtual void selectedTrackChanged (std::uint8_t) {}
        virtual void wasRandomized() {}
        virtual void editorSizeChanged() {}
        virtual void currentEditorPanelChanged (TQEditorPanel) {}
        virtual void masterVolumeChanged (float) {}
        virtual void diceModeChanged (TQDiceMode) {}
        virtual void aiActiveChanged (bool) {}
        virtual void lockMidiOutputNotesChanged (bool) {}
        virtual void hoverStateChanged (bool) {}
        virtual void globalComplexityChanged (std::uint8_t) {}
        virtual void tracksSwapped (std::uint8_t, std::uint8_t) {}
    };

    TQManager (TQProcessor& processor, TQPlayhead& playhead);
    ~TQManager();

    TQProcessor& getProcessor() noexcept                     { return processor; }
    TQPlayhead& getPlayhead() noexcept                       { return playhead; }
    tqk::ThreadPool& getThreadPool() noexcept                { return pool; }
    TQPopupController& getPopupController() noexcept         { return popupController; }
    TQMidiManager& getMidiManager() noexcept                 { return midiManager; }
    TQActionManager& getActionManager() noexcept             { return actionManager; }
    TQPerformanceManager& getPerformanceManager() noexcept   { return performanceManager; }
    TQControlsManager& getControlsManager() noexcept         { return controlsManager; }
    TQPresetManager& getPresetManager() noexcept             { return presetManager; }
    TQSampleManager& getSampleManager() noexcept             { return sampleManager; }

    float getMasterVolume() const noexcept                   { return masterVolume.load(); }

    static constexpr int numTracks = 8;

    /** The live track at that index, or null outside 0 to 7. */
    TQTrack* getTrack (int index) const noexcept             { return juce::isPositiveAndBelow (index, numTracks) ? tracks[(size_t) index].get() : nullptr; }
    std::array<std::unique_ptr<TQTrack>, numTracks>& getTracks() noexcept   { return tracks; }

    juce::AudioFormatManager& getFormatManager() noexcept    { return formatManager; }
    juce::AudioThumbnailCache& getThumbnailCache() noexcept  { return thumbnailCache; }
    tqk::SamplePlayer& getPreviewPlayer() noexcept           { return previewPlayer; }

    std::uint8_t getGlobalComplexityPercentage() const noexcept   { return globalComplexityPercentage.load(); }
    std::uint8_t getSelectedTrack() const noexcept                { return selectedTrack.load(); }
    bool getLockMidiOutputNotes() const noexcept                  { return lockMidiOutputNotes.load(); }
    TQDiceMode getDiceMode() const noexcept                       { return diceMode.load(); }
    TQGenerationSelection getGenerationSelection() const noexcept { return generationSelection.load(); }

    // Global settings read by the tracks and their dice (0 to 100; 0 all tracks, 1 to 8 one).
    std::atomic<std::uint8_t> globalComplexityPercentage { 40 };
    std::atomic<std::uint8_t> selectedTrack { 0 };
    std::atomic<bool> lockMidiOutputNotes { false };
    std::atomic<TQDiceMode> diceMode { TQDiceMode::random };
    std::atomic<TQGenerationSelection> generationSelection { TQGenerationSelection::all };

    /** Stores the master volume, brought into 0..1; non-finite values are ignored. Unless
        it comes from the host, a plug-in sends it to host parameter 0. */
    void setMasterVolume (float newVolume, bool fromHost = false);

    //==============================================================================
    // Global settings. A setter given the current value does nothing, except
    // setSequencerMode, which always announces the mode.
    void setGlobalComplexityPercentage (std::uint8_t percent, bool notifyHost, bool notifyListeners);
    void setDiceMode (TQDiceMode mode);
    void setAiActive (bool on);
    void setGenerationSelection (TQGenerationSelection selection);
    /** 0 all tracks, 1 to 8 one track; other values are ignored. */
    void setSelectedTrack (std::uint8_t track);
    void setSequencerMode (TQSequencerMode mode);
    void setFlamViewActive (bool on);
    void setCurrentEditorPanel (TQEditorPanel panel);
    void setLockMidiOutputNotes (bool on);

    /** Exchanges two tracks (0 to 7); colours and icons stay with the positions and the
        selection follows the track it showed. */
    void swapTracks (std::uint8_t a, std::uint8_t b);

    /** Loads a random other file of its folder into every track, as one undo step. */
    void randomizeSamples();

    bool isAiActive() const noexcept                              { return aiActive.load(); }
    TQSequencerMode getSequencerMode() const noexcept             { return sequencerMode.load(); }
    bool isFlamViewActive() const noexcept                        { return flamViewActive.load(); }
    TQEditorPanel getCurrentEditorPanel() const noexcept          { return currentEditorPanel.load(); }

    void addListener (Listener* l)      { listeners.add (l); }
    void removeListener (Listener* l)   { listeners.remove (l); }

    //==============================================================================
    /** Writes the project (isPreset false) or preset content into the writer's open container. */
    void saveState (tqk::Writer& writer, bool isPreset);

    /** Applies a project or preset document (see TQProjectState::load): the whole document is
        read and checked first, the tracks change under the processor's callback lock, the
        samples load after it. A document the reader rejects throws and leaves the model as it
        was; one of a newer format shows the newer-version popup. */
    void loadState (tqk::Reader& reader, bool isPreset, LoadingMode mode);

    /** Replaces the patterns of the unlocked tracks with the hits of a standard MIDI file. */
    void importMidiFile (const juce::File& file);

    /** Writes the pattern of one track (1 to 8) or of every unmuted track (0) as a MIDI file;
        true when the whole file was written. An existing file is replaced only then. */
    bool exportMidiFile (const juce::File& file, std::uint8_t trackIndex);

    /** Hands an audio export to the offline render; false (with a popup) while no render
        is available. */
    bool exportAudio (std::uint8_t trackIndex, const juce::File& file, std::function<void()> onDone);

    static constexpr float defaultMasterVolume = 0.9f;

    int editorWidth = 1024;
    int editorHeight = 768;

    // Written directly by the panels on the message thread.
    std::atomic<bool> lockMode { false };
    std::atomic<bool> keepTails { false };
    std::atomic<bool> copyMode { false };

    juce::Random random;
    juce::CriticalSection settingsLock;

private:
    TQProcessor& processor;
    TQPlayhead& playhead;

    tqk::ThreadPool pool;
    TQPopupController popupController;
    TQMidiManager midiManager;
    TQActionManager actionManager;
    TQPerformanceManager performanceManager;
    TQControlsManager controlsManager;
    TQPresetManager presetManager;
    TQSampleManager sampleManager;
    juce::AudioFormatManager formatManager;
    juce::AudioThumbnailCache thumbnailCache { 8 };
    tqk::SamplePlayer previewPlayer { 0.708f };
    std::array<std::unique_ptr<TQTrack>, numTracks> tracks;

    std::atomic<float> masterVolume { defaultMasterVolume };
    std::atomic<TQEditorPanel> currentEditorPanel { TQEditorPanel::none };
    std::atomic<TQSequencerMode> sequencerMode { TQSequencerMode::steps };
    std::atomic<bool> flamViewActive { false };
    std::atomic<bool> aiActive { false };

    tqk::ListenerList<Listener> listeners;

    friend class TQProjectState;

    JUCE_DECLARE_NON_COPYABLE (TQManager)
};
