#pragma once

#include "TQSampleButton.h"

/** The sample button of the sequencer's strip: one per track, naming its sample and taking
    one audio file dropped from the system, and one for all tracks ("Selected: ALL"), which
    takes no files. A click is the editor's: it opens the library. */
class TQSampleButtonMainPanel : public TQSampleButton,
                                public juce::FileDragAndDropTarget
{
public:
    TQSampleButtonMainPanel (TQManager& manager, std::uint8_t trackIndex, bool showsAll);

    bool isInterestedInFileDrag (const juce::StringArray& files) override;
    void fileDragEnter (const juce::StringArray& files, int x, int y) override;
    void fileDragExit (const juce::StringArray& files) override;
    void filesDropped (const juce::StringArray& files, int x, int y) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TQSampleButtonMainPanel)
};
