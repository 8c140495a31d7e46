#pragma once

// standalone/: the standalone program: application, window, the holder of the audio device,
// processor and editor, and its state file. Includes the plug-in and every layer below.

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class TQSignalWatch;
class TQStandaloneWindow;

/** The standalone program: builds the main window, saves the state when it quits. */
class TQStandaloneApp : public juce::JUCEApplication
{
public:
    TQStandaloneApp();
    ~TQStandaloneApp() override;

    const juce::String getApplicationName() override;
    const juce::String getApplicationVersion() override;

    void initialise (const juce::String& commandLine) override;
    void shutdown() override;
    void anotherInstanceStarted (const juce::String&) override {}

    /** Ends every open modal component and asks again 100 ms later; quits once none is open. */
    void systemRequestedQuit() override;

    void suspended() override {}

    /** Rereads the preset and sample catalogues and folders. */
    void resumed() override;

    TQStandaloneWindow* getMainWindow() noexcept   { return mainWindow.get(); }

private:
    void quitRequested();

    std::unique_ptr<TQStandaloneWindow> mainWindow;
    std::unique_ptr<TQSignalWatch> signalWatch;   // Linux sends no quit or resume request: signals do
    bool quitWhenReady = false;   // a quit asked for before the window was there
};
