#pragma once

#include "tqkFile.h"

#include <juce_core/juce_core.h>

/** The sample file that a path stored in a preset or a state names. */
class TQSamplePath
{
public:
    /** The file a stored sample path names, as TQTrackState::resolveSamplePath resolves it:
        relative paths (with either separator) below the current library root, full paths as
        they are; "" and a refused path give an empty reference. */
    static tqk::File fileFromLibraryPath (const juce::String& storedPath);
};
