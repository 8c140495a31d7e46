#pragma once

#include "TQManager.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>

/** Write-and-drag MIDI button of one track (1 to 8) or of all tracks (0): dragged out of its
    bounds, it writes the pattern as a MIDI file into the temporary folder and drags that file
    out of the editor. One drag per press. */
class TQMidiExportButton : public juce::Button
{
public:
    TQMidiExportButton (TQManager& manager, std::uint8_t trackIndex);

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void paintButton (juce::Graphics& g, bool highlighted, bool down) override;

    juce::Colour getTextColour() const;

    /** The file name of a drag at that time (one per minute). */
    static juce::String fileNameFor (juce::Time time);

    std::uint8_t getTrackIndex() const noexcept      { return trackIndex; }
    /** The file of the last drag of this press, or none. */
    const juce::File& getDragFile() const noexcept   { return dragFile; }

private:
    TQManager& manager;
    std::uint8_t trackIndex;
    juce::File dragFile;
    bool dragDone = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TQMidiExportButton)
};
