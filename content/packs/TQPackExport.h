#pragma once

#include "TQPresetCatalogue.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_events/juce_events.h>

#include <atomic>
#include <functional>
#include <memory>

class TQPresetManager;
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

    explicit TQPackExport (TQPresetManager& presets);
    ~TQPackExport() override;

    /** Prepares the target and queues the export of the pack of that name (ignoring case);
        popup 3 when the target cannot be made or no pack has that name. */
    void exportPack (const juce::String& packName, const juce::File& target, std::function<void()> onDone,
                     bool convertToFlac);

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

public:
    std::atomic<double>& progress { state->value };

private:
    void timerCallback() override;

    TQPresetManager& presets;
    double shownProgress = 0.0;   // message thread: what the popup reads

    JUCE_DECLARE_NON_COPYABLE (TQPackExport)
};
