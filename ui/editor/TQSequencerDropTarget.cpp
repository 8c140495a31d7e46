/*
 * Turns drags over the rows into a highlight and, at the drop, into a change made between
 * startAction and endAction. Track drags find their source row on entry and follow the pointer by
 * height; system files are first classed as audio or MIDI, and the later callbacks act on those
 * two flags. The value none, 255, marks a missing row, so it must be ruled out before it indexes
 * the rows. Each path ends by clearing its highlight.
 */
#include "TQSequencerDropTarget.h"

#include "TQManager.h"
#include "TQRegularFileInput.h"
#include "TQTrackView.h"

TQSequencerDropTarget::TQSequencerDropTarget (TQManager& m, const Rows& r) : dropManager (m), rows (r) {}

//==============================================================================
int TQSequencerDropTarget::rowAt (juce::Point<int> p) const
{
    // Both coordinates must lie in a row's bounds, so a point beside the step rows or in a gap
    // between them gives -1.
    for (int j = 0; j < numRows; ++j)
        if (rows[(size_t) j]->getBounds().contains (p))
            return j;

    return -1;
}

bool TQSequencerDropTarget::isInterestedInDragSource (const SourceDetails& details)
{
    const auto text = details.description.toString();
    return text.startsWith ("td") || text.startsWith ("ts");
}

void TQSequencerDropTarget::itemDragEnter (const SourceDetails& details)
{
    // The row index from the end of the description, checked before it is used.
    const auto text = details.description.toString();
    // Walks back over the trailing digits: "ts3" gives 3. "td-1" gives -1 and "ts12" gives 12,
    // both outside 0 to 7, so the source becomes none. More than three digits are refused before
    // conversion, which keeps the number from overflowing.
    int end = text.length(), start = end;

    while (start > 0 && juce::CharacterFunctions::isDigit (text[start - 1]))
        --start;

    const auto digits = text.substring (start, end);
    const bool negative = start > 0 && text[start - 1] == '-';
    const auto value = digits.isEmpty() || digits.length() > 3 ? -1 : digits.getIntValue() * (negative ? -1 : 1);
    dragSourceRow = juce::isPositiveAndBelow (value, numRows) ? (std::uint8_t) value : none;

    // Lights the row under the pointer at once instead of waiting for the first move.
    itemDragMove (details);
}

void TQSequencerDropTarget::itemDragMove (const SourceDetails& details)
{
    int target = -1;

    for (int j = 0; j < numRows; ++j)
    {
        const auto& b = rows[(size_t) j]->getBounds();

        // Only the height counts, so a pointer over the buttons beside a step row still targets
        // that row. The bottom edge is exclusive, so touching rows never both match.
        if (details.localPosition.y >= b.getY() && details.localPosition.y < b.getBottom())
        {
            target = j;
            break;
        }
    }

    const auto newTarget = target < 0 ? none : (std::uint8_t) target;

    // Moves within one row end here and cause no repaint.
    if (newTarget == dragTargetRow)
        return;

    if (dragTargetRow != none)
    {
        rows[dragTargetRow]->dropHighlight = false;
        rows[dragTargetRow]->repaint();
    }

    if (newTarget != none)
    {
        rows[newTarget]->dropHighlight = true;
        rows[newTarget]->repaint();
    }

    dragTargetRow = newTarget;
}

void TQSequencerDropTarget::itemDragExit (const SourceDetails&)
{
    dragSourceRow = none;

    for (auto& view : rows)
    {
        if (view->dropHighlight)
        {
            view->dropHighlight = false;
            view->repaint();
        }
    }

    dragTargetRow = none;
}

void TQSequencerDropTarget::itemDropped (const SourceDetails& details)
{
    auto& actions = dropManager.getActionManager();
    actions.startAction();

    // As none is 255, the range checks also reject a drop between rows or a source that could not
    // be read. A track dropped on itself changes nothing.
    if (dragTargetRow < numRows && dragSourceRow < numRows && dragTargetRow != dragSourceRow)
    {
        if (details.description.toString().startsWith ("td"))
            dropManager.getTrack (dragTargetRow)->copyFromOther (dropManager.getTrack (dragSourceRow), 0, 0, 8, true);
        else
            dropManager.swapTracks (dragSourceRow, dragTargetRow);
    }

    actions.endAction();
    // JUCE may not send an exit after a drop, so the rows and the highlight are reset here.
    itemDragExit (details);
}

//==============================================================================
bool TQSequencerDropTarget::isInterestedInFileDrag (const juce::StringArray& files)
{
    audioFileDrag = midiFileDrag = false;

    if (files.isEmpty())
        return false;

    // The extension of the first file, with its dot; empty when its name has none.
    const auto name = files[0].fromLastOccurrenceOf ("/", false, false);
    // The folder part is cut off first, so a dot in a folder's name is not taken for an extension.
    // A name without one counts as audio below.
    const auto extension = name.containsChar ('.') ? name.fromLastOccurrenceOf (".", true, false) : juce::String();

    if (extension.isEmpty() || dropManager.getSampleManager().getAudioWildcard().containsIgnoreCase (extension))
    {
        audioFileDrag = true;
    }
    else if (files.size() == 1 && juce::File::isAbsolutePath (files[0]))
    {
        // Only a regular file of a MIDI file's size is looked into: a FIFO would hold the
        // message thread until someone wrote to it.
        const auto in = TQRegularFileInput::open (juce::File (files[0]), TQRegularFileInput::maxMidiFileBytes);
        juce::MidiFile midi;
        // The extension does not decide here: the file must parse as MIDI.
        midiFileDrag = in != nullptr && midi.readFrom (*in);
    }

    return audioFileDrag || midiFileDrag;
}

// Clears the old highlight, then lights count rows from first, wrapping at the end: first 6 and
// count 3 light rows 6, 7 and 0. The count is capped at the number of rows. A negative first only
// clears.
void TQSequencerDropTarget::highlightRows (int first, int count)
{
    for (auto& view : rows)
    {
        if (view->dropHighlight)
        {
            view->dropHighlight = false;
            view->repaint();
        }
    }

    if (first < 0)
        return;

    for (int i = 0; i < juce::jmin (count, numRows); ++i)
    {
        auto& view = *rows[(size_t) ((first + i) % numRows)];
        view.dropHighlight = true;
        view.repaint();
    }
}

void TQSequencerDropTarget::fileDragEnter (const juce::StringArray& files, int, int)
{
    if (midiFileDrag)
        highlightRows (0, numRows);

    fileDragCount = files.size();
}

void TQSequencerDropTarget::fileDragMove (const juce::StringArray&, int x, int y)
{
    // A MIDI file goes to all rows, which were lit on entry, so the pointer's position does not
    // matter.
    if (midiFileDrag)
        return;

    highlightRows (-1, 0);
    const auto row = rowAt ({ x, y });

    // While the pointer is in no row, the last row found stays the target.
    if (row >= 0)
        fileDragTargetRow = (std::uint8_t) row;

    if (fileDragTargetRow != none)
        highlightRows (fileDragTargetRow, fileDragCount);
}

void TQSequencerDropTarget::fileDragExit (const juce::StringArray&)
{
    fileDragCount = 0;
    highlightRows (-1, 0);
}

void TQSequencerDropTarget::filesDropped (const juce::StringArray& files, int, int)
{
    // The count is set on entry and zeroed on exit, so it is nonzero only for a drag that came in
    // with files.
    if (fileDragCount != 0 && ! files.isEmpty())
    {
        auto& actions = dropManager.getActionManager();

        if (midiFileDrag && juce::File::isAbsolutePath (files[0]))
        {
            actions.startAction();
            dropManager.importMidiFile (juce::File (files[0]));
            actions.endAction();
        }
        else if (audioFileDrag && fileDragTargetRow != none)
        {
            actions.startAction();
            // The whole list is handed over with its first row, whereas a MIDI import takes one
            // file.
            dropManager.getSampleManager().loadSamplesIntoTracks (files, fileDragTargetRow);
            actions.endAction();
        }

        highlightRows (-1, 0);
    }

    fileDragCount = 0;
    audioFileDrag = midiFileDrag = false;
}
