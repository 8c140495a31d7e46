#pragma once

#include "TQManager.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>

/** Render-and-drag button of one track (1 to 8) or of the mix (0). Holding it renders into
    the "Exported Loops" folder with the progress drawn inside the button; when the render has
    finished while the button is still held, the new WAV file leaves the editor as a file drag.
    Releasing it earlier cancels the render, which leaves no file behind. */
class TQAudioExportButton : public juce::Button,
                            private juce::Timer
{
public:
    TQAudioExportButton (TQManager& manager, std::uint8_t trackIndex);
    ~TQAudioExportButton() override;

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void paintButton (juce::Graphics& g, bool highlighted, bool down) override;

    /** The text colour: the track's bright colour, or 0xffc9ccdb for the mix. */
    juce::Colour getTextColour() const;

    /** The share of the render done, 0 to 1 (0 while the length is not known). */
    static float progressOf (std::int64_t position, std::int64_t length) noexcept;

    /** The file name of a render started at that time. */
    static juce::String fileNameFor (juce::Time time);

    std::uint8_t getTrackIndex() const noexcept          { return trackIndex; }
    bool getIsRendering() const noexcept                 { return isRendering; }
    bool getIsDragging() const noexcept                  { return isDragging; }
    const juce::File& getRenderFile() const noexcept     { return renderFile; }
    const juce::ColourGradient& getProgressGradient() const noexcept   { return progressGradient; }

    /** Starts the file drag of a finished render while the button is held (the completion). */
    void renderFinished();

private:
    void timerCallback() override;

    std::uint8_t trackIndex;
    TQOfflineProcessor& offlineProcessor;
    TQManager& manager;
    TQPlayhead& playhead;
    juce::ColourGradient progressGradient;
    bool isRendering = false;
    bool isDragging = false;
    bool held = false;   // from the press to its release, wherever the pointer has gone
    juce::File renderFile;

    JUCE_DECLARE_WEAK_REFERENCEABLE (TQAudioExportButton)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TQAudioExportButton)
};

/** The text of a file for a file drag: its file:// address with every special character
    escaped, which XDND targets read as a URI list. */
juce::String tqFileDragText (const juce::File& file);

/** Starts an operating-system drag of one file, which the target may copy but not move.
    False when no drag started. */
bool tqStartFileDrag (const juce::File& file, juce::Component* source, std::function<void()> onEnd);

/** The text colour of an export button of that track (1 to 8): the track's bright colour, or
    0xffc9ccdb for the mix (0) and for a track that is not there. */
juce::Colour tqExportTextColour (TQManager& manager, std::uint8_t trackIndex);

/** The inner area of an export button of that size, which holds its pill. */
juce::Rectangle<float> tqExportInnerArea (float width, float height) noexcept;

/** Fills an export button's ground and its pill over that inner area; returns the pill's outline. */
juce::Path tqPaintExportPill (juce::Graphics& g, juce::Rectangle<float> inner);

/** Paints the badge at the top right of an export button of that size in that colour. */
void tqPaintExportBadge (juce::Graphics& g, float width, float height, juce::Colour colour);

/** Where an export button of that height shows its track's number, over that inner area. */
juce::Rectangle<int> tqExportNumberArea (juce::Rectangle<float> inner, float height) noexcept;
