#pragma once

#include "TQButton.h"
#include "TQManager.h"
#include "TQPalette.h"
#include "TQPickerPopup.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

/** One icon of the grid: acts on the press, ignores the release. */
class TrackIconButton : public TQDrawableButton
{
public:
    TrackIconButton() : TQDrawableButton (TQPalette::transparent) {}

    std::function<void()> onDoubleClick;
    juce::String iconName;

    void mouseUp (const juce::MouseEvent&) override {}
    void mouseDoubleClick (const juce::MouseEvent&) override;
};

/** Every icon of the track-icon registry as radio toggles, fourteen to a row, drawn grey
    and, while marked, in the edited track's colours. */
class TrackIconGrid : public juce::Component,
                      public juce::LookAndFeel_V4
{
public:
    static constexpr int columns = 14;
    static constexpr int radioGroup = 19;
    static constexpr juce::uint32 greyIcon = 0xff858aab;

    TrackIconGrid (TQManager& manager, std::function<void (juce::String)> onIconClicked,
                   std::function<void (juce::String)> onIconDoubleClicked);
    ~TrackIconGrid() override;

    void resized() override;

    std::vector<std::unique_ptr<TrackIconButton>>& getButtons() noexcept   { return buttons; }

    /** The 0-based index of the edited track. */
    std::uint8_t trackIndex = 0;

private:
    void iconClicked (TrackIconButton& b);

    TQManager& manager;
    std::function<void (juce::String)> onIconClicked, onIconDoubleClicked;
    std::vector<std::unique_ptr<TrackIconButton>> buttons;

    JUCE_DECLARE_NON_COPYABLE (TrackIconGrid)
};

/** The popup in which the user picks one track's icon. A click only marks an icon; SELECT
    (or a double click) gives it to the track, CLOSE leaves the track as it was. Its owner
    shows it after setTrack() and hides it when the callback runs; while visible it follows
    the selected track. No undo step, no host parameter. */
class TQTrackIconPopup : public TQPickerPopup,
                         public TQManager::Listener
{
public:
    TQTrackIconPopup (TQManager& manager, std::function<void()> callback);
    ~TQTrackIconPopup() override;

    /** Makes that track (0 to 7) the edited one, marks its icon and scrolls to it. */
    void setTrack (int track);

    /** What a track row's icon selector does: while the popup is hidden, selects that track
        (0 to 7), prepares the popup for it and shows it; nothing while it is showing. */
    void showForTrack (int track);

    void selectedTrackChanged (std::uint8_t selected) override;

    const juce::String& getPendingIconName() const noexcept   { return pendingIconName; }
    int getTrack() const noexcept                             { return grid->trackIndex; }

    TrackIconGrid& getGrid() noexcept               { return *grid; }

    /** The first marked icon button, or null. */
    TrackIconButton* getMarkedButton() const noexcept;

private:
    float gridHeight (float windowHeight) const override;
    void unmark();
    void select (const std::function<void()>& callback);
    void close (const std::function<void()>& callback);
    TQTrack* editedTrack() const noexcept   { return manager.getTrack (grid->trackIndex); }

    TQManager& manager;
    juce::String pendingIconName;
    std::unique_ptr<TrackIconGrid> grid;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TQTrackIconPopup)
};
