#pragma once

#include "TQManager.h"
#include "TQSample.h"
#include "TQTrack.h"
#include "TQTrackButtonLAF.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <functional>
#include <memory>

class TQDrawableButton;
class TQManager;
class TQSampleButtonLibraryPanel;
class TQTextButton;

/** The library's control strip for one track's sample: the number (held, it previews the
    sample), solo, mute, a dice that loads another sample of the same folder, the sample lock,
    clear and the sample button (click: choose a file; drag: drag the sample). A lane is also
    a drop target for library samples, presets and audio files from the system.

    A lane follows its track object: when two tracks swap places the owner swaps their lanes
    and gives each its new index and caption, and every handler acts on the track it shows. */
class TQSampleLane : public juce::Component,
                     public juce::DragAndDropTarget,
                     public juce::FileDragAndDropTarget,
                     public TQTrack::Listener,
                     public TQSample::Listener
{
public:
    /** The library's one running file dialog and the folder that the lanes' dialogs start
        in: the library panel's, whose own dialogs share them. */
    class Dialogs
    {
    public:
        virtual ~Dialogs() = default;

        /** Replaces the running dialog by this one and launches it; onResult gets the chosen
            entries (none when cancelled), never after the dialogs' holder is gone. */
        virtual void launchChooser (std::unique_ptr<juce::FileChooser> chooser, int flags,
                                    std::function<void (const juce::Array<juce::URL>&)> onResult) = 0;
        virtual juce::File& getLastSampleFolder() = 0;
    };

    /** What the lanes share: each other, the track buttons' look and the library's dialogs. */
    class Owner
    {
    public:
        virtual ~Owner() = default;
        virtual TQSampleLane* getSampleLane (int trackIndex) = 0;
        virtual TQTrackButtonLAF& getTrackButtonLook() = 0;
        virtual Dialogs& getDialogs() = 0;
    };

    TQSampleLane (TQManager& manager, std::uint8_t trackIndex, Owner& owner);
    ~TQSampleLane() override;

    std::uint8_t trackIndex;
    std::unique_ptr<juce::TextButton> trackButton;
    std::unique_ptr<TQDrawableButton> diceButton;
    bool dragOver = false;
    Owner& owner;
    TQManager& manager;
    TQTrack& track;
    TQSample& sample;
    std::unique_ptr<TQTextButton> soloButton, muteButton;
    std::unique_ptr<TQDrawableButton> lockButton, clearButton;
    std::unique_ptr<TQSampleButtonLibraryPanel> sampleButton;

    /** Gives the lane the index its track has after a swap and shows it as the caption. */
    void setTrackIndex (std::uint8_t newIndex);

    // Handlers, as the controls run them.
    void previewStateChanged();
    void soloClicked();
    void muteClicked();
    void diceClicked();
    void lockClicked();
    void clearClicked();
    void chooseSampleFile();
    void sampleFileChosen (const juce::Array<juce::URL>& results);

    void setDragOver (bool on);

    void paint (juce::Graphics&) override;
    void resized() override;

    bool isInterestedInDragSource (const SourceDetails&) override;
    void itemDragEnter (const SourceDetails&) override;
    void itemDragExit (const SourceDetails&) override;
    void itemDropped (const SourceDetails&) override;

    bool isInterestedInFileDrag (const juce::StringArray& files) override;
    void fileDragEnter (const juce::StringArray& files, int x, int y) override;
    void fileDragMove (const juce::StringArray& files, int x, int y) override;
    void fileDragExit (const juce::StringArray& files) override;
    void filesDropped (const juce::StringArray& files, int x, int y) override;

    void soloChanged (std::uint8_t track, bool on) override;
    void muteChanged (std::uint8_t track, bool on) override;
    void sampleLockChanged (std::uint8_t track, bool on) override;
    void fileChanged (TQSample&) override;

    /** True when a drag description is one that lanes take: "sf" + path, or presets. */
    static bool isLaneDragDescription (const juce::var& description);

    /** True when the file's last three characters occur in the audio patterns (ignoring case). */
    static bool hasAudioEnding (const juce::String& path, const juce::String& audioWildcard);

private:
    void setAllDragOver (bool on);
    std::uint8_t currentIndex() const noexcept   { return track.getIndex(); }

    JUCE_DECLARE_WEAK_REFERENCEABLE (TQSampleLane)
    JUCE_DECLARE_NON_COPYABLE (TQSampleLane)
};
