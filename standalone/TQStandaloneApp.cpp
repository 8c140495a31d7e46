#include "TQStandaloneApp.h"

#include "TQManager.h"
#include "TQSignalWatch.h"
#include "TQStandaloneHolder.h"
#include "TQStandaloneWindow.h"

#include <juce_audio_processors/juce_audio_processors.h>

#ifndef TQ_VERSION_STRING
 #define TQ_VERSION_STRING "4.0.9"
#endif

TQStandaloneApp::TQStandaloneApp()
{
    // First of all, before the framework and the window start up: a termination signal in
    // the first moments is then a quit like any other, and the state is still written.
    signalWatch = std::make_unique<TQSignalWatch> ([this] { quitRequested(); },
                                                   [this] { resumed(); });
}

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
    // A termination signal ends the program as the close button does; SIGUSR1 rescans.
    // One that came before this point waits in the watch until the loop runs.
    signalWatch->start();

    auto window = std::make_unique<TQStandaloneWindow> (getApplicationName());
    mainWindow = std::move (window);
    mainWindow->setVisible (true);

    if (quitWhenReady)
        quit();
}

void TQStandaloneApp::quitRequested()
{
    // The state is written from the window's holder at the shutdown: a quit asked for while
    // the window is still being made waits for it.
    if (mainWindow == nullptr)
    {
        quitWhenReady = true;
        return;
    }

    quit();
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
