#pragma once

#include <juce_core/juce_core.h>

#include <functional>

namespace tqk { class Writer; }

/** The largest document that readWholeDocumentFile reads unless told otherwise. */
constexpr juce::int64 maxDocumentFileBytes = 64 * 1024 * 1024;

/** Reads a preset, catalogue or state file whole into data, through TQRegularFileInput;
    false when it is missing, not a regular file (a folder, or a FIFO that would block),
    larger than maxBytes or cannot be read as far as its size at the open. Never called while
    holding a lock that the render takes (checked, see TQRenderLock): the file is read first
    and only the checked result applied under it. */
bool readWholeDocumentFile (const juce::File& file, juce::MemoryBlock& data, juce::int64 maxBytes = maxDocumentFileBytes);

/** Writes an element-tree document to file through a hidden temporary file beside it, which
    replaces the file only when the whole document was written and flushed: a failed write
    leaves the old file as it was. The caller's function writes the root's content; it may
    throw (the write then fails). False when the folder cannot be made, a folder stands at the
    file's place, or anything fails. */
bool writeDocumentFileSafely (const juce::File& file, const std::function<void (tqk::Writer&)>& writeContent);
