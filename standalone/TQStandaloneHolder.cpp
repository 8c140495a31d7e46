/*
 * Connects the audio device, the processor player and the processor, and restores and saves what
 * the program keeps between runs. Device callbacks are passed on to the player, which runs the
 * processor; enabled MIDI inputs feed the same player's collector. The constructor registers for
 * audio, loads the state, hands the processor to the player and only then makes the editor, so the
 * editor opens on restored settings. The destructor starts with the MIDI inputs and ends with the
 * processor.
 */
#include "TQStandaloneHolder.h"

#include "TQEditor.h"
#include "TQManager.h"
#include "TQProcessor.h"
#include "TQStandaloneState.h"

TQStandaloneHolder::TQStandaloneHolder (const juce::File& file)
    : stateFile (file)
{
    // A processor takes its wrapper type from this setting while it is constructed, so the setting
    // brackets the construction and goes back to undefined for processors made later.
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Standalone);
    processor = std::make_unique<TQProcessor>();
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
    model = &processor->getManager();

    // Only the main output plays: the eight track buses are for the plug-in's hosts.
    processor->disableNonMainBuses();
    // Provisional values until the player prepares the processor for the real device.
    processor->setRateAndBufferSizeDetails (44100.0, 512);

    // Registered before loadState() opens a device, so the player hears of the device's start; it
    // has no processor until the state has been applied.
    deviceManager.addAudioCallback (this);
    loadState();
    player.setProcessor (processor.get());

    editor.reset (dynamic_cast<TQEditor*> (processor->createEditorIfNeeded()));

    // The settings page chooses the audio device and the MIDI inputs through the holder.
    if (editor != nullptr)
    {
        auto& page = editor->getSettingsPage();
        page.holder = this;
        page.deviceManager = &deviceManager;
    }
}

TQStandaloneHolder::~TQStandaloneHolder()
{
    for (const auto& device : juce::MidiInput::getAvailableDevices())
        setMidiInputEnabled (device.identifier, false);

    editor.reset();   // the editor's base detaches it from the processor

    // Once this returns no audio block is running in the player, so the processor can be taken
    // from it and deleted.
    deviceManager.removeAudioCallback (this);
    player.setProcessor (nullptr);
    processor.reset();
}

int TQStandaloneHolder::getMainOutputChannels() const
{
    return processor->getBusCount (false) > 0 ? processor->getChannelCountOfBus (false, 0) : 0;
}

juce::String TQStandaloneHolder::getCurrentAudioDeviceName() const
{
    if (auto* device = deviceManager.getCurrentAudioDevice())
        return device->getName();

    return {};
}

void TQStandaloneHolder::setMidiInputEnabled (const juce::String& identifier, bool enabled)
{
    // The input has to be open first, because the device manager accepts a callback only for an
    // enabled input.
    deviceManager.setMidiInputDeviceEnabled (identifier, enabled);

    if (enabled)
        deviceManager.addMidiInputDeviceCallback (identifier, &player.getMidiMessageCollector());
    else
        deviceManager.removeMidiInputDeviceCallback (identifier, &player.getMidiMessageCollector());
}

//==============================================================================
void TQStandaloneHolder::loadState()
{
    const auto outputs = getMainOutputChannels();

    // Without any audio device this opens nothing and the program runs silent.
    deviceManager.initialiseWithDefaultDevices (0, outputs);
    const auto openedName = getCurrentAudioDeviceName();
    preferredDeviceName = openedName;

    TQStandaloneState::Content content;

    if (! TQStandaloneState::read (stateFile, content, [this] (tqk::Reader& midi) { model->getMidiManager().loadState (midi); }))
        return;

    TQStandaloneState::applyOutputNotes (content, *model);

    if (content.audioDevice.isNotEmpty())
    {
        preferredDeviceName = content.audioDevice;

        // Reopens only if the file names a device other than the default just opened. If the named
        // one cannot be opened, the true argument lets the default take its place.
        if (content.audioDevice != openedName)
            deviceManager.initialise (0, outputs, nullptr, true, content.audioDevice, nullptr);
    }

    for (const auto& identifier : content.midiInputs)
        setMidiInputEnabled (identifier, true);
}

void TQStandaloneHolder::saveState()
{
    auto content = TQStandaloneState::capture (*model);
    const auto openName = getCurrentAudioDeviceName();
    // With no device open, the remembered name is written again instead of an empty one.
    content.audioDevice = openName.isNotEmpty() ? openName : preferredDeviceName;

    for (const auto& device : juce::MidiInput::getAvailableDevices())
        if (deviceManager.isMidiInputDeviceEnabled (device.identifier))
            content.midiInputs.add (device.identifier);

    TQStandaloneState::write (stateFile, content, [this] (tqk::Writer& w) { model->getMidiManager().saveState (w); });

    // The learned MIDI bindings are the program's own, kept beside its state.
    model->getMidiLearnManager().writeStateToFile();
}

//==============================================================================
void TQStandaloneHolder::audioDeviceIOCallbackWithContext (const float* const* inputChannelData, int numInputChannels,
                                                           float* const* outputChannelData, int numOutputChannels,
                                                           int numSamples, const juce::AudioIODeviceCallbackContext& context)
{
    player.audioDeviceIOCallbackWithContext (inputChannelData, numInputChannels, outputChannelData,
                                             numOutputChannels, numSamples, context);
}

void TQStandaloneHolder::audioDeviceAboutToStart (juce::AudioIODevice* device)
{
    player.audioDeviceAboutToStart (device);
    player.setMidiOutput (deviceManager.getDefaultMidiOutput());
}

void TQStandaloneHolder::audioDeviceStopped()
{
    player.audioDeviceStopped();
}
