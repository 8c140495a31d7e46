#pragma once

#include <juce_core/juce_core.h>

/** Reads a preset, catalogue or state file whole into data; false when it is missing, not a
    regular file (a folder, or a FIFO that would block) or cannot be read. Never called while holding a lock that the render takes (checked, see
    TQRenderLock): the file is read first and only the checked result applied under it. */
bool readWholeDocumentFile (const juce::File& file, juce::MemoryBlock& data);
