/*
 * Turns a stored sample path into a file reference, mapping a null file to an empty reference.
 */
#include "TQSamplePath.h"

#include "TQTrackState.h"

tqk::File TQSamplePath::fileFromLibraryPath (const juce::String& storedPath)
{
    if (storedPath.isEmpty())
        return {};

    const auto file = TQTrackState::resolveSamplePath (storedPath);
    return file == juce::File() ? tqk::File() : tqk::File (file);
}
