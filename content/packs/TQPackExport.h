#pragma once

#include "TQPresetCatalogue.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_events/juce_events.h>

#include <atomic>
#include <functional>
#include <memory>

class TQPopupRelay;
class TQPresetFolders;
class TQSessionServices;

/** Writes one pack of the catalogue into a pack archive on a pool job: the index, the image,
    every sample its presets use (optionally encoded as FLAC) and the preset files. Entries
    are numbered by the items of the index, so a preset that is missing or damaged leaves no
    gap for the presets after it.

    The job writes its progress into an atomic value; the progress popup reads a copy that a
    timer takes on the message thread while an export runs.
*/
class TQPackExport : private juce::Timer
{
public:
    using Pack = TQPresetCatalogue::Pack;

    /** Exports the packs of that catalogue, whose images and presets lie in those folders. */
    TQPackExport (TQSessionServices& session, const TQPresetCatalogue& catalogue, const TQPresetFolders& folders);
    ~TQPackExport() override;

    /** Prepares the target and queues the export of the pack of that name (ignoring case);
        popup 3 when the target cannot be made or no pack has that name. */
    void exportPack (const juce::String& packName, const juce::File& target, std::function<void()> onDone,
                     bool convertToFlac);

    /** The progress (0 to 1) of the export that runs or ran last. */
    double getProgress() const noexcept   { return state->value.load(); }

    /** The staging file of a pack's index in the temporary folder. */
    static juce::File stagingFileFor (const juce::String& packName);

    class Job;
    class FlacStream;

private:
    /** What the jobs write; lives as long as the last of them. */
    struct Progress
    {
        std::atomic<double> value { 0.0 };
        std::atomic<int> running { 0 };
    };

    std::shared_ptr<Progress> state { std::make_shared<Progress>() };

    void timerCallback() override;

    TQSessionServices& session;
    const TQPresetCatalogue& catalogue;
    const TQPresetFolders& folders;
    double shownProgress = 0.0;   // message thread: what the popup reads
    const std::shared_ptr<TQPopupRelay> popups;   // the jobs' way to the popups

    JUCE_DECLARE_NON_COPYABLE (TQPackExport)
};
