#include "TQStandaloneApp.h"

#include "TQManager.h"
#include "TQSignalWatch.h"
#include "TQStandaloneHolder.h"
#include "TQStandaloneWindow.h"

#include <juce_audio_processors/juce_audio_processors.h>

#ifndef TQ_VERSION_STRING
 #define TQ_VERSION_STRING "4.0.9"
#endif

TQStandaloneApp::TQStandaloneApp() = default;

TQStandaloneApp::~TQStandaloneApp()
{
    signalWatch.reset();
    mainWindow.reset();
}

const juce::String TQStandaloneApp::getApplicationName()
{
    return "Tactera 4";
}

const juce::String TQStandaloneApp::getApplicationVersion()
{
    return TQ_VERSION_STRING;
}

void TQStandaloneApp::initialise (const juce::String&)
{
    auto window = std::make_unique<TQStandaloneWindow> (getApplicationName());
    mainWindow = std::move (window);
    mainWindow->setVisible (true);

    // A termination signal ends the program as the close button does; SIGUSR1 rescans.
    signalWatch = std::make_unique<TQSignalWatch> ([] { juce::JUCEApplicationBase::quit(); },
                                                   [this] { resumed(); });
}

void TQStandaloneApp::shutdown()
{
    signalWatch.reset();

    if (mainWindow != nullptr)
        mainWindow->getHolder().saveState();

    mainWindow.reset();
}

void TQStandaloneApp::systemRequestedQuit()
{
    auto* modals = juce::ModalComponentManager::getInstance();

    if (modals->cancelAllModalComponents())
    {
        juce::Timer::callAfterDelay (100, [this] { systemRequestedQuit(); });
        return;
    }

    quit();
}

void TQStandaloneApp::resumed()
{
    if (mainWindow == nullptr)
        return;

    auto& model = mainWindow->getHolder().getModel();
    model.getPresetManager().updateContent();
    model.getSampleManager().updateContent();
}

//==============================================================================
// The application factory that the framework's entry point calls: before any other object
// of the program exists, every part of it learns that it runs standalone.
juce::JUCEApplicationBase* juce_CreateApplication();

juce::JUCEApplicationBase* juce_CreateApplication()
{
    juce::PluginHostType::jucePlugInClientCurrentWrapperType = juce::AudioProcessor::wrapperType_Standalone;
    return new TQStandaloneApp();
}
