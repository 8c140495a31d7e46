#pragma once

#include "TQButton.h"
#include "TQManager.h"
#include "TQPresetController.h"
#include "TQPresetManager.h"
#include "TQTransportComponent.h"
#include "tqkAnimator.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** The arrow button that opens the style picker; the arrow turns over while it is open. */
class GenreMenuButton : public juce::TextButton,
                        private juce::Timer
{
public:
    GenreMenuButton();
    ~GenreMenuButton() override;

    void paintButton (juce::Graphics& g, bool highlighted, bool down) override;
    void buttonStateChanged() override;

    float getArrowScale() const noexcept   { return arrow.getCurrentValue(); }

private:
    void timerCallback() override;
    juce::SmoothedValue<float> arrow;
    bool lastToggle = false;
};

/** The A.I. toggle and the style-menu button of the header. */
class GenreComponent : public juce::Component
{
public:
    explicit GenreComponent (TQManager* manager);
    ~GenreComponent() override;

    void aiToggleClicked();

    void paint (juce::Graphics& g) override;
    void resized() override;

    std::unique_ptr<GenreMenuButton> styleMenuButton;
    std::unique_ptr<TQDrawableButton> aiToggle;

private:
    TQManager* manager;
};

/** The bar along the top of the editor: logo, transport, A.I. group, presets, undo and redo,
    and the MIDI-learn, settings and info buttons, with the MIDI-learn hint over its middle. */
class TQHeaderPanel : public juce::Component,
                      public juce::Button::Listener,
                      public TQPresetManager::Listener,
                      public TQManager::Listener
{
public:
    class InfoLabelLAF : public juce::LookAndFeel_V4
    {
    public:
        void drawLabel (juce::Graphics& g, juce::Label& label) override;
    };

    /** stepPreset goes to the preset controller (see TQPresetController). */
    TQHeaderPanel (TQManager& manager, std::function<void (int)> stepPreset, tqk::Animator& animator,
                   juce::ColourGradient& gradient, bool inPlugin);
    ~TQHeaderPanel() override;

    void buttonClicked (juce::Button* button) override;
    bool keyPressed (const juce::KeyPress& key) override;

    /** The MIDI-learn state: off, or on with 0 (pick a control), 1 (move a knob), 2 (press a key). */
    void assignStateChanged (bool learnActive, int state);
    /** The hint for a learn state; other states keep the current text. */
    static juce::String hintText (bool learnActive, int state, const juce::String& current);

    void aiActiveChanged (bool on) override;
    void genresChanged() override;
    void genreRandomTagToggled (std::uint8_t, bool) override;
    void fadeHintLabel();

    void paint (juce::Graphics& g) override;
    void resized() override;

    std::unique_ptr<TQDrawableButton> settingsButton, midiLearnButton, infoButton;
    std::unique_ptr<TQPresetController> presetController;

    TQDrawableButton& getUndoButton() noexcept   { return *undoButton; }
    TQDrawableButton& getRedoButton() noexcept   { return *redoButton; }
    TQTransportComponent& getTransport() noexcept   { return *transport; }
    GenreComponent& getGenreComponent() noexcept  { return *genre; }
    juce::Label& getHintLabel() noexcept          { return *hintLabel; }
    juce::DrawableButton& getLogo() noexcept      { return *logo; }

private:
    InfoLabelLAF infoLabelLook;
    TQManager& manager;
    std::unique_ptr<GenreComponent> genre;
    std::unique_ptr<TQDrawableButton> undoButton, redoButton;
    std::unique_ptr<TQTransportComponent> transport;
    std::unique_ptr<juce::Label> hintLabel;
    tqk::Animator& animator;
    juce::ColourGradient& gradient;
    std::unique_ptr<juce::DrawableButton> logo;

    JUCE_DECLARE_NON_COPYABLE (TQHeaderPanel)
};
