#pragma once

#include "TQPlayhead.h"
#include "TQPresetManager.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

class TQManager;

/** A viewport that knows whether it shows the top or the bottom of its content. */
class TQViewPort : public juce::Viewport
{
public:
    void visibleAreaChanged (const juce::Rectangle<int>& newVisibleArea) override;

    bool isAtBottom = false;
    bool isAtTop = true;
};

/** The style picker: one picture tile per genre that the preset library holds, five to a
    row, a search box over their names and "Reset". Up to three styles chosen here steer the
    A.I. rolls; the preset manager keeps the choice and this panel mirrors it. */
class TQGenrePanel : public juce::Component,
                     public TQPresetManager::Listener,
                     public TQPlayhead::Listener,
                     public juce::TextEditor::Listener
{
public:
    /** One genre tile: the genre's picture on a rounded square. A release toggles it only
        when the press did not move further than a tenth of its height. */
    class GenreButton : public juce::TextButton
    {
    public:
        GenreButton (std::uint8_t tag, const juce::String& name);

        void paintButton (juce::Graphics& g, bool highlighted, bool down) override;
        void mouseUp (const juce::MouseEvent& e) override;

        const std::uint8_t tag;
        const juce::String genreName;
        const juce::Drawable* image = nullptr;
    };

    /** The viewport's content: owns the tiles and lays them out in the grid. */
    class ViewportComponent : public juce::Component,
                              public TQPresetManager::Listener
    {
    public:
        explicit ViewportComponent (TQPresetManager& presets);
        ~ViewportComponent() override;

        void resized() override;
        void genresChanged() override;

        void addButton (std::uint8_t tag, bool on);
        void clearButtons();

        std::vector<std::unique_ptr<GenreButton>>& getButtons() noexcept   { return buttons; }

    private:
        TQPresetManager& presets;
        std::vector<std::unique_ptr<GenreButton>> buttons;
    };

    class SearchLAF : public juce::LookAndFeel_V4
    {
    public:
        void fillTextEditorBackground (juce::Graphics& g, int width, int height, juce::TextEditor& editor) override;
        void drawTextEditorOutline (juce::Graphics&, int, int, juce::TextEditor&) override {}
    };

    class ResetLAF : public juce::LookAndFeel_V4
    {
    public:
        void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour&, bool, bool) override {}
        void drawButtonText (juce::Graphics& g, juce::TextButton& button, bool highlighted, bool down) override;
    };

    class ViewPortLAF : public juce::LookAndFeel_V4
    {
    public:
        void drawScrollbar (juce::Graphics& g, juce::ScrollBar& scrollbar, int x, int y, int width, int height,
                            bool isScrollbarVertical, int thumbStartPosition, int thumbSize,
                            bool isMouseOver, bool isMouseDown) override;
    };

    static constexpr const char* helpText =
        "You may select up to 3 styles and Tactera will generate new patterns and sounds based on these selections."
        "\t\t\t \r\n "
        "If no style is selected, all new patterns will be generated randomly based on the complexity that is set on the main page.";

    TQGenrePanel (TQManager& manager, const juce::ColourGradient& sharedGradient);
    ~TQGenrePanel() override;

    /** Rebuilds the tiles from the genres of the library that match the search text. */
    void refreshStyles();

    void paint (juce::Graphics& g) override;
    void paintOverChildren (juce::Graphics& g) override;
    void resized() override;

    void genreTagsChanged() override      { refreshStyles(); }
    void genresChanged() override         { refreshStyles(); }
    void genreRandomTagToggled (std::uint8_t tag, bool on) override;
    void textEditorTextChanged (juce::TextEditor&) override   { refreshStyles(); }

    bool hasAnyStyles() const noexcept                    { return hasStyles; }
    juce::TextEditor& getSearchBox() noexcept             { return searchBox; }
    juce::TextButton& getResetButton() noexcept           { return resetButton; }
    TQViewPort& getViewport() noexcept                    { return viewport; }
    ViewportComponent& getContent() noexcept              { return *content; }

    /** The tile of a tag, or null when the grid shows none. */
    GenreButton* findTile (std::uint8_t tag) const;

private:
    void resetClicked();

    TQManager& manager;
    std::unique_ptr<SearchLAF> searchLAF;
    std::unique_ptr<ResetLAF> resetLAF;
    juce::TextEditor searchBox;
    juce::TextButton resetButton;
    bool hasStyles = false;
    TQViewPort viewport;
    ViewportComponent* content = nullptr;   // owned by the viewport
    ViewPortLAF viewPortLAF;
    juce::ColourGradient backgroundGradient;
    const juce::ColourGradient& sharedGradient;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TQGenrePanel)
};
