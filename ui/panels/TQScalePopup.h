#pragma once

#include "TQPickerPopup.h"
#include "TQScales.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>

class TQManager;

/** Fades a component in over 150 ms from alpha 0; nothing for null or a component that is
    already visible at full opacity. */
void showWithFade (juce::Component* c);

/** One scale of the grid: a release counts as a click only when the press did not move
    further than a tenth of the button's height (a longer drag scrolls the grid). */
class ScaleButton : public juce::TextButton
{
public:
    std::function<void()> onDoubleClick;

    void mouseUp (const juce::MouseEvent& e) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;
};

/** The 67 scales as radio toggles, six to a row, drawn by its own look. */
class ScaleGrid : public juce::Component,
                  public juce::LookAndFeel_V4
{
public:
    static constexpr int numScales = (int) TQScales::scaleTable.size();
    static constexpr int radioGroup = 22;

    ScaleGrid (TQManager& manager, std::function<void (unsigned short)> onScaleClicked,
               std::function<void (unsigned short)> onScaleDoubleClicked);
    ~ScaleGrid() override;

    void resized() override;

    void drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour& background,
                               bool highlighted, bool down) override;
    void drawButtonText (juce::Graphics& g, juce::TextButton& button, bool highlighted, bool down) override;

    /** The grid cell of scale record p: the first row reads Chromatic, Major, Minor, Blues. */
    static int cellOfRecord (int p) noexcept;

    ScaleButton& getButton (int p) noexcept   { return buttons[(size_t) p]; }

    /** The record whose button is on, or -1. */
    int getMarkedRecord() const noexcept;

private:
    TQManager& manager;
    std::function<void (unsigned short)> onScaleClicked, onScaleDoubleClicked;
    std::array<ScaleButton, numScales> buttons;

    JUCE_DECLARE_NON_COPYABLE (ScaleGrid)
};

/** The popup in which the user picks a track's pitch scale: a click previews the scale on
    the selected track (the first one when all are selected), SELECT keeps it (on all eight
    tracks when all are selected) and CLOSE puts the previewed tracks back as they were.
    It never shows or hides itself: its owner calls updateSelection() before every showing
    and hides it when the callback runs. No undo step, no host parameter. */
class TQScalePopup : public TQPickerPopup
{
public:
    TQScalePopup (TQManager& manager, std::function<void()> callback);
    ~TQScalePopup() override;

    /** Prepares a showing: the preview track's scale is marked and scrolled into view. */
    void updateSelection();

    /** The track that previews: max (selected track - 1, 0). */
    int getPreviewTrack() const noexcept;

    std::uint16_t getSavedScaleId() const noexcept     { return savedScaleId; }
    std::uint16_t getPendingScaleId() const noexcept   { return pendingScaleId; }

    ScaleGrid& getGrid() noexcept                  { return *grid; }

private:
    float gridHeight (float windowHeight) const override   { return 1.2f * windowHeight; }
    void scaleClicked (std::uint16_t id);
    void select (const std::function<void()>& callback);
    void close (const std::function<void()>& callback);
    void setScale (int track, std::uint16_t id);
    std::uint16_t scaleOf (int track) const;
    void restorePreviewedTracks (int except);

    TQManager& manager;
    std::uint16_t savedScaleId = 0;
    std::uint16_t pendingScaleId = 0;

    // Each track a preview changed since the last preparation, with the scale it had before
    // (-1 for a track no preview touched), so that CLOSE puts back exactly what it changed.
    std::array<int, 8> scaleBeforePreview;

    std::unique_ptr<ScaleGrid> grid;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TQScalePopup)
};
