#pragma once

#include "tqkFile.h"

#include <juce_core/juce_core.h>

#include <cstdint>

class TQSession;

namespace juce { class AudioFormatManager; }

/** The sample library: factory content, imported samples and the user's folders. */
class TQSampleManager
{
public:
    TQSampleManager (TQSession& owner, juce::AudioFormatManager& formats);

    /** The file a stored sample path names, as TQTrackState::resolveSamplePath resolves it:
        relative paths (with either separator) below the current library root, full paths as
        they are; "" and a refused path give an empty reference. */
    static tqk::File fileFromLibraryPath (const juce::String& storedPath);

    /** Loads into that track a random other audio file from the folder of its current sample;
        up to three attempts, the last failure reported. A track whose sound is locked keeps it. */
    void loadRandomSampleFromFolder (std::uint8_t trackIndex, bool notify);

private:
    TQSession& manager;
    juce::AudioFormatManager& formatManager;
    juce::Random random;

    JUCE_DECLARE_NON_COPYABLE (TQSampleManager)
};
