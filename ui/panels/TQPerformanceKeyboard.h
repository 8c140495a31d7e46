#pragma once

#include "TQManager.h"
#include "TQPerformanceManager.h"
#include "tqkAnimator.h"

#include <juce_audio_utils/juce_audio_utils.h>

#include <array>
#include <cstdint>

/** The on-screen keyboard of performance mode: the 48 performance keys as four octaves, cue
    keys, sequencer keys and the 24 snapshot keys, pressed into the performance manager's own
    keyboard state. The snapshot keys also store, move (by drag and drop), lock and clear
    snapshots by the panel's snapshot action, and flash when their snapshot changes.

    Paint code reads only atomics and copies that the listener calls make on the message
    thread: the slot flags and the queued presses live behind locks the audio thread takes. */
class TQPerformanceKeyboard : public juce::MidiKeyboardComponent,
                              public juce::DragAndDropContainer,
                              public juce::DragAndDropTarget,
                              public TQPlayhead::Listener,
                              public TQProcessorListener,
                              public TQManager::Listener,
                              public TQTrack::Listener,
                              public TQPerformanceManager::Listener,
                              public TQActionManager::Listener
{
public:
    static constexpr std::uint8_t noSlot = 255;
    static constexpr int numSlots = TQActionManager::numSlots;
    static constexpr int firstSnapshotKey = TQPerformanceManager::firstSnapshotKey;

    TQPerformanceKeyboard (TQManager& manager, tqk::Animator& animator);
    ~TQPerformanceKeyboard() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void mouseUp (const juce::MouseEvent& e) override;

    void drawWhiteNote (int key, juce::Graphics& g, juce::Rectangle<float> area, bool isDown, bool isOver,
                        juce::Colour lineColour, juce::Colour textColour) override;
    void drawBlackNote (int key, juce::Graphics& g, juce::Rectangle<float> area, bool isDown, bool isOver,
                        juce::Colour noteFillColour) override;
    bool mouseDownOnKey (int key, const juce::MouseEvent& e) override;
    bool mouseDraggedToKey (int key, const juce::MouseEvent& e) override;
    juce::String getWhiteNoteText (int key) override;
    /** The base keyboard's key-state poll, and a look at the rows' octaves, which the settings
        page changes without a notification. */
    void timerCallback() override;

    bool isInterestedInDragSource (const SourceDetails& details) override;
    void itemDropped (const SourceDetails& details) override;

    void playingChanged (bool) override;
    void performanceCueChanged (std::uint8_t track, bool on) override;
    void performanceSoloChanged (std::uint8_t index, bool on) override;
    void tracksSwapped (std::uint8_t, std::uint8_t) override;
    void colourIndexChanged (std::uint8_t, std::uint8_t, std::uint8_t) override;
    void snapshotCleared() override;
    void performanceStateChanged() override;
    void snapshotChanged (std::uint8_t slot) override;
    void currentSnapshotChanged() override;

    //==============================================================================
    /** The face colour of a key as painted now (without its flash for snapshot keys, which
        blinkColours holds). */
    juce::Colour getKeyColour (int key, bool isOver) const;

    /** The note name of a C key of the key's row: "C" and the row's octave - 2. */
    juce::String getNoteName (int key) const;

    /** The rectangle a key repaints: its area in whole pixels, clipped to the keyboard. */
    juce::Rectangle<int> getKeyArea (int key) const;

    /** The image a snapshot drag shows. */
    juce::Image createDragImage (int key) const;

    std::uint8_t getPressedSnapshotSlot() const noexcept           { return pressedSnapshotSlot; }
    juce::Colour getBlinkColour (int slot) const noexcept          { return blinkColours[(size_t) juce::jlimit (0, numSlots - 1, slot)]; }
    int getCaptionHeight() const noexcept                          { return captionHeight; }

    /** The copies of the slots' flags that paint reads. */
    struct SlotView
    {
        bool valid = false, saved = false, locked = false;
    };
    const SlotView& getSlotView (int slot) const noexcept          { return slots[(size_t) juce::jlimit (0, numSlots - 1, slot)]; }

    static const juce::Colour baseColour, blackSnapshotColour, mouseOverColour, captionColour, rimColour,
                              savedSnapshotColour, generatedSnapshotColour, savedBarColour, generatedBarColour,
                              blinkColour, textColour;

private:
    void blink (std::uint8_t slot);
    void refreshSlot (int slot);
    void refreshAllSlots();
    void refreshQueuedPressesLater();
    void repaintKey (int key);
    int trackNumberOfKey (int key) const noexcept;
    bool isTrackKeyActive (int key) const noexcept;
    juce::Colour snapshotColour (int slot) const noexcept;
    void startSnapshotDrag (int key);
    void refreshRowOctaves();

    TQManager& manager;
    TQPlayhead& playhead;
    TQPerformanceFlags* flags;
    TQActionManager& actionManager;
    TQPerformanceManager& performanceManager;
    TQMidiManager& midiManager;
    tqk::Animator& animator;

    std::uint8_t pressedSnapshotSlot = noSlot;
    std::array<juce::Colour, numSlots> blinkColours {};
    int captionHeight = 0;

    std::array<SlotView, numSlots> slots {};
    std::uint8_t currentSnapshot = TQActionManager::noSnapshot;
    std::uint64_t queuedPresses = 0;
    std::array<std::uint8_t, 4> rowOctaves { { 3, 4, 5, 6 } };   // the MIDI manager's, behind its lock

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TQPerformanceKeyboard)
};
