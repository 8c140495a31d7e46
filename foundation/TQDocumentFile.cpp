#include "TQDocumentFile.h"

#include "TQRenderLock.h"

bool readWholeDocumentFile (const juce::File& file, juce::MemoryBlock& data)
{
    TQRenderLock::expectNoneHeld ("reading a preset or state file");

    if (! file.existsAsFile())
        return false;

    juce::FileInputStream in (file);

    if (! in.openedOk())
        return false;

    data.reset();
    in.readIntoMemoryBlock (data);
    return ! in.getStatus().failed();
}
