#pragma once

#include "TQButton.h"
#include "TQPalette.h"
#include "TQPresetManager.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <functional>

/** The first-run panel that offers the factory sound set: DOWNLOAD starts the preset manager's
    factory download and shows its progress, SKIP (or "Cancel" when the library reopened it) calls
    it off and hides the panel. It hides itself when the install has finished, and returns to
    DOWNLOAD when the download failed or was cancelled. */
class TQFactoryPanel : public juce::Component,
                       private TQPresetManager::Listener,
                       private juce::Timer
{
public:
    /** refreshLibrary shows the library's presets view after a finished install (may be empty). */
    TQFactoryPanel (TQPresetManager& presets, std::function<void (bool samplesView)> refreshLibrary,
                    juce::ColourGradient& sharedGradient);
    ~TQFactoryPanel() override;

    /** What the library's "Download Factory Soundset" row does: the panel shows again, ready to
        download, with "Cancel" in place of "SKIP". */
    void reopen();

    void startDownload();

    void paint (juce::Graphics& g) override;
    void resized() override;

    /** A size as the panel states it: "approximately 8.9 MB". */
    static juce::String sizeText (std::int64_t bytes);

    /** The size of the factory archive that the panel offers, measured by the build from the
        archive it wrote, and the line of the panel that states it. */
    static std::int64_t offeredArchiveBytes() noexcept;
    static juce::String getSizeLine();

    TQTextButton& getDownloadButton() noexcept   { return downloadButton; }
    TQTextButton& getSkipButton() noexcept       { return skipButton; }
    juce::ProgressBar& getProgressBar() noexcept { return progressBar; }

private:
    void timerCallback() override;
    void factoryImportDone (bool installed) override;

    TQPresetManager& presets;
    std::function<void (bool)> refreshLibrary;
    TQTextButton downloadButton { TQPalette::transparent };
    TQTextButton skipButton { TQPalette::transparent };
    double shownProgress = 0.0;            // copied from the download's progress on the message thread
    juce::ProgressBar progressBar { shownProgress };
    juce::ColourGradient& sharedGradient;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TQFactoryPanel)
};
