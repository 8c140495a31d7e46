#pragma once

#include "TQPresetManager.h"
#include "TQPresetRow.h"
#include "tqkFile.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <cstdint>
#include <memory>

class TQDrawableButton;
class TQPopups;

namespace tqk { class SamplePlayer; }

/** What the preset list shows of a row: name, preview, marks, rename, tags, loads and samples. */
class TQPresetComponent : public juce::Component,
                          public TQPresetManager::Listener,
                          private juce::Timer
{
public:
    class SampleButton;

    explicit TQPresetComponent (TQPresetRow& item);
    ~TQPresetComponent() override;

    TQPresetRow& item;
    TQPresetManager& presetManager;
    TQPopups& popups;

    std::unique_ptr<TQDrawableButton> playButton;
    std::unique_ptr<juce::TextEditor> nameEditor;
    std::unique_ptr<TQDrawableButton> editButton, eraseButton, loveButton, smartButton, arrowButton;
    std::array<std::unique_ptr<juce::TextButton>, 3> tagButtons;
    std::unique_ptr<juce::TextButton> loadSoundsButton, loadPatternButton;
    std::array<std::unique_ptr<SampleButton>, 8> sampleButtons;

    /** The text a tag button shows for a tag (the table's entry; "-" outside it). */
    static juce::String tagText (std::uint8_t tag);

    // Handlers, as the controls run them.
    void playClicked();
    void editClicked();
    void eraseClicked();
    void loveClicked();
    void smartClicked();
    void arrowClicked();
    void tagClicked (int slot);
    void commitRename();
    void cancelRename();

    void currentPresetChanged (juce::String key) override;
    void pendingPresetChanged (juce::String key) override;
    void presetPreloaded (juce::String key) override;

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    bool keyPressed (const juce::KeyPress&) override;
    void paint (juce::Graphics&) override;
    void resized() override;

    /** Starts the drag of the selected presets (the long press and the move both come here). */
    void startPresetDrag();

    /** What happens when a drag of presets out of a pack ends over that component. */
    void presetDragEnded (juce::Component* under);

private:
    void timerCallback() override;
    void selectOnly();
    bool isRowSelected() const   { return item.isSelected(); }

    juce::Point<int> pressPosition;
    bool pressedWithPrimary = false;

    JUCE_DECLARE_WEAK_REFERENCEABLE (TQPresetComponent)
};

//==============================================================================
/** One of the eight samples of an open row: auditions while pressed on its icon, drags. */
class TQPresetComponent::SampleButton : public juce::Button
{
public:
    explicit SampleButton (tqk::SamplePlayer& player);

    tqk::SamplePlayer& player;
    tqk::File file;
    bool isPlaying = false;
    bool dragStarted = false;

    void setFile (const tqk::File& f);

    void paintButton (juce::Graphics&, bool highlighted, bool down) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;

    /** The picture of a sample drag over a component of that size. */
    static juce::Image makeDragImage (const juce::String& name, int width, int height);
};
