#pragma once

#include "TQPaths.h"
#include "TQStandaloneHost.h"

#include <juce_audio_utils/juce_audio_utils.h>

#include <memory>

class TQEditor;
class TQManager;
class TQProcessor;

/** The audio host of the standalone program: owns the device manager, the processor player,
    the processor and its editor, and keeps the program's own settings in "state.tqx". */
class TQStandaloneHolder : public juce::AudioIODeviceCallback,
                           public TQStandaloneHost
{
public:
    /** Creates the processor with its main output only, opens the audio device, applies the
        state file and creates the editor. */
    explicit TQStandaloneHolder (const juce::File& stateFile = appDataFolder().getChildFile (stateFileName));
    ~TQStandaloneHolder() override;

    /** Writes "state.tqx". */
    void saveState();

    TQProcessor& getProcessor() noexcept                 { return *processor; }
    TQEditor* getEditor() noexcept                       { return editor.get(); }
    TQManager& getModel() noexcept                       { return *model; }
    juce::AudioDeviceManager& getDeviceManager() noexcept override   { return deviceManager; }
    juce::AudioProcessorPlayer& getPlayer() noexcept     { return player; }
    const juce::File& getStateFile() const noexcept      { return stateFile; }

    /** Switches one MIDI input on or off, with the player's collector as its callback: the
        way the settings page and the state file enable inputs. */
    void setMidiInputEnabled (const juce::String& identifier, bool enabled) override;

    /** The name of the open audio device, or "" with none open. */
    juce::String getCurrentAudioDeviceName() const;

    //==============================================================================
    void audioDeviceIOCallbackWithContext (const float* const* inputChannelData, int numInputChannels,
                                           float* const* outputChannelData, int numOutputChannels,
                                           int numSamples, const juce::AudioIODeviceCallbackContext& context) override;
    void audioDeviceAboutToStart (juce::AudioIODevice* device) override;
    void audioDeviceStopped() override;
    void audioDeviceError (const juce::String&) override {}

private:
    void loadState();
    int getMainOutputChannels() const;

    std::unique_ptr<TQProcessor> processor;
    std::unique_ptr<TQEditor> editor;
    TQManager* model = nullptr;
    juce::AudioDeviceManager deviceManager;
    juce::AudioProcessorPlayer player { false };
    juce::File stateFile;

    /** The device that the state file asked for: written again while no device is open, so
        that a start without it does not forget the choice. */
    juce::String preferredDeviceName;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TQStandaloneHolder)
};
