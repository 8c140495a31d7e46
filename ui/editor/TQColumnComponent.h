#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** A translucent overlay over one group of steps of all rows, shown in copy-columns mode:
    a click picks the copy source or pastes it; the source is marked. */
class TQColumnComponent : public juce::Component
{
public:
    TQColumnComponent() = default;

    void paint (juce::Graphics& g) override;
    void mouseDown (const juce::MouseEvent&) override;

    std::function<void()> onClick;
    bool isSource = false;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TQColumnComponent)
};
