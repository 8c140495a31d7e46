#include "TQSampleManager.h"

#include "TQSession.h"
#include "TQPaths.h"
#include "TQTrack.h"
#include "TQTrackState.h"

#include <juce_audio_formats/juce_audio_formats.h>

TQSampleManager::TQSampleManager (TQSession& owner, juce::AudioFormatManager& formats)
    : manager (owner), formatManager (formats)
{
    random.setSeedRandomly();
}

tqk::File TQSampleManager::fileFromLibraryPath (const juce::String& storedPath)
{
    if (storedPath.isEmpty())
        return {};

    const auto file = TQTrackState::resolveSamplePath (storedPath);
    return file == juce::File() ? tqk::File() : tqk::File (file);
}

void TQSampleManager::loadRandomSampleFromFolder (std::uint8_t trackIndex, bool)
{
    auto* track = manager.getTrack (trackIndex);

    // A locked sound stays as it is.
    if (track == nullptr || track->getSettings().isSampleLocked())
        return;

    const auto current = track->sample.getFile();

    if (current.isEmpty())
        return;

    const auto folder = current.getFile().getParentDirectory();
    const auto pattern = formatManager.getWildcardForAllFormats();
    auto candidates = folder.findChildFiles (juce::File::findFiles, false, pattern);
    candidates.removeFirstMatchingValue (current.getFile());

    if (candidates.isEmpty())
        return;

    for (int attempt = 0; attempt < 3; ++attempt)
    {
        const auto choice = candidates[random.nextInt (candidates.size())];

        if (choice.existsAsFile() || attempt == 2)
        {
            // A missing file is reported by the sample's own load.
            track->sample.loadFile (tqk::File (choice), false);
            return;
        }
    }
}
