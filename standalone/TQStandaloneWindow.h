#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class TQStandaloneHolder;

/** The standalone program's main window: owns the holder and shows its editor, following
    the editor's size. Not resizable by the user; minimise and close buttons only. */
class TQStandaloneWindow : public juce::DocumentWindow
{
public:
    static constexpr juce::uint32 backgroundArgb = 0xff252533;

    explicit TQStandaloneWindow (const juce::String& title);
    ~TQStandaloneWindow() override;

    /** Quits the program at once. */
    void closeButtonPressed() override;

    TQStandaloneHolder& getHolder() noexcept   { return *holder; }

private:
    std::unique_ptr<TQStandaloneHolder> holder;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TQStandaloneWindow)
};
