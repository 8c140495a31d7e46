/*
 * Lets a track's sample button take a file dropped from the system and load it into that track
 * between startAction and endAction. The dragging flag goes on at enter and off at exit or drop. A
 * button for all tracks leaves the flag alone and ignores the drop.
 */
#include "TQSampleButtonMainPanel.h"

#include "TQManager.h"

TQSampleButtonMainPanel::TQSampleButtonMainPanel (TQManager& m, std::uint8_t trackIndex, bool all)
    : TQSampleButton (m, trackIndex, true, all)
{
}

bool TQSampleButtonMainPanel::isInterestedInFileDrag (const juce::StringArray& files)
{
    const auto first = files.isEmpty() ? juce::String() : files[0];
    // "kick.wav" is judged by ".wav". An empty list or name gives an empty tail, which is
    // accepted.
    const auto tail = first.getLastCharacters (4);
    return tail.isEmpty() || sampleManager.getAudioWildcard().containsIgnoreCase (tail);
}

void TQSampleButtonMainPanel::fileDragEnter (const juce::StringArray&, int, int)
{
    if (! showsAll)
        dragging = true;
}

void TQSampleButtonMainPanel::fileDragExit (const juce::StringArray&)
{
    if (! showsAll)
        dragging = false;
}

void TQSampleButtonMainPanel::filesDropped (const juce::StringArray& files, int, int)
{
    if (showsAll)
        return;

    auto& actions = manager.getActionManager();
    actions.startAction();
    const auto first = files.isEmpty() ? juce::String() : files[0];
    // juce::File expects an absolute path, so anything else is passed on as an empty File.
    sampleManager.loadSampleIntoTrack (tqk::File (juce::File::isAbsolutePath (first) ? juce::File (first) : juce::File()),
                                       getTrackIndex(), false, false, true);
    actions.endAction();

    dragging = false;

    if (auto* parent = getParentComponent())
        parent->repaint();
}
