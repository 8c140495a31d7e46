#pragma once

#include "TQActionManager.h"
#include "TQControlsManager.h"
#include "TQMidiManager.h"
#include "TQPerformanceManager.h"
#include "TQPopupController.h"
#include "TQPresetManager.h"
#include "TQSampleManager.h"
#include "tqkThreadPool.h"

#include <atomic>
#include <cstdint>

class TQPlayhead;
class TQProcessor;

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

    std::atomic<float> masterVolume { defaultMasterVolume };

    JUCE_DECLARE_NON_COPYABLE (TQManager)
};
