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

/** Replaces file with what write puts into a stream: the content goes to a hidden temporary
    sibling of a name no other writer uses (this process's id and a count of its own, the
    file made exclusively, so that instances and programs writing the same file at once never
    share one), which is moved over the file in one step only when write returned true and
    everything was flushed. A failed write leaves the old file as it was and removes the
    temporary one. write may throw (the write then fails). False when the folder cannot be
    made, a folder stands at the file's place, or anything fails. */
bool replaceFileSafely (const juce::File& file, const std::function<bool (juce::OutputStream&)>& write);

/** Writes an element-tree document to file through a hidden temporary file beside it, which
    replaces the file only when the whole document was written and flushed: a failed write
    leaves the old file as it was. The caller's function writes the root's content; it may
    throw (the write then fails). False when the folder cannot be made, a folder stands at the
    file's place, or anything fails. */
bool writeDocumentFileSafely (const juce::File& file, const std::function<void (tqk::Writer&)>& writeContent);
