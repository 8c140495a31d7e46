#pragma once

#include "TQActionManager.h"
#include "TQDiceMode.h"
#include "TQGenerationSelection.h"
#include "TQControlsManager.h"
#include "TQMidiManager.h"
#include "TQPerformanceManager.h"
#include "TQPopupController.h"
#include "TQPresetManager.h"
#include "TQSampleManager.h"
#include "tqkSamplePlayer.h"
#include "tqkThreadPool.h"

#include <juce_audio_utils/juce_audio_utils.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>

class TQPlayhead;
class TQProcessor;
class TQTrack;

/** The central model: owns the pool, the tracks and every manager for the life of the processor. */
class TQManager
{
public:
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

    /** Stores the master volume, brought into 0..1; non-finite values are ignored. */
    void setMasterVolume (float newVolume);

    static constexpr float defaultMasterVolume = 0.9f;

    int editorWidth = 1024;
    int editorHeight = 768;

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

    JUCE_DECLARE_NON_COPYABLE (TQManager)
};
