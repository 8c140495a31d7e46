#pragma once

#include "TQSampleButton.h"

#include <cstdint>

/** The sample button of a library lane: a press and release without movement clicks it, a
    drag drags its sample ("sf" + full path) to wherever the library takes samples. */
class TQSampleButtonLibraryPanel : public TQSampleButton
{
public:
    TQSampleButtonLibraryPanel (TQManager& manager, std::uint8_t trackIndex);

    /** Presses since the primary pointer was last released. */
    std::uint8_t pressCount = 0;

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;

    /** What a drag of the sample carries. */
    juce::String getDragDescription() const;

    /** The picture of a drag of that sample name over a button of that size. */
    static juce::Image makeDragImage (const juce::String& name, int width, int height);
};
