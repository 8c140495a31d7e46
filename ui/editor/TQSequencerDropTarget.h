#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <cstdint>
#include <memory>

class TQManager;
class TQTrackView;

/** What the sequencer's rows take when something is dropped on them, for the panel that
    derives from it (JUCE finds drop targets among the components under the pointer):
      - track drags between rows from a row's handles: "ts" + row swaps the two tracks,
        "td" + row copies that track onto the one under the pointer, one undo step each;
      - files from the system: audio files load into the row under the pointer and the rows
        after it, a MIDI file is imported into every row.
    The row under the pointer lights while it would take the drop. Rows are found by the
    bounds of their step rows, in the panel's coordinates. */
class TQSequencerDropTarget : public juce::DragAndDropTarget,
                              public juce::FileDragAndDropTarget
{
public:
    static constexpr int numRows = 8;
    static constexpr std::uint8_t none = 255;

    using Rows = std::array<std::unique_ptr<TQTrackView>, numRows>;

    /** The rows are the panel's step rows; they are read only while a drag is on. */
    TQSequencerDropTarget (TQManager& manager, const Rows& rows);

    // Track drags between rows
    bool isInterestedInDragSource (const SourceDetails& details) override;
    void itemDragEnter (const SourceDetails& details) override;
    void itemDragMove (const SourceDetails& details) override;
    void itemDragExit (const SourceDetails& details) override;
    void itemDropped (const SourceDetails& details) override;

    // Files from the system
    bool isInterestedInFileDrag (const juce::StringArray& files) override;
    void fileDragEnter (const juce::StringArray& files, int x, int y) override;
    void fileDragMove (const juce::StringArray& files, int x, int y) override;
    void fileDragExit (const juce::StringArray& files) override;
    void filesDropped (const juce::StringArray& files, int x, int y) override;

    /** What the file drag under way carries, as decided when it came in. */
    bool isAudioFileDrag() const noexcept   { return audioFileDrag; }
    bool isMidiFileDrag() const noexcept    { return midiFileDrag; }

private:
    int rowAt (juce::Point<int> p) const;
    void highlightRows (int first, int count);

    TQManager& dropManager;
    const Rows& rows;

    std::uint8_t dragSourceRow = none, dragTargetRow = none;
    int fileDragCount = 0;
    std::uint8_t fileDragTargetRow = none;
    bool audioFileDrag = false, midiFileDrag = false;
};
