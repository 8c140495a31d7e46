#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A plain filled rectangle, used as an opaque background. */
class EmptyComponent : public juce::Component
{
public:
    explicit EmptyComponent (juce::Colour c) : colour (c)   { setOpaque (c.isOpaque()); }

    void paint (juce::Graphics& g) override   { g.fillAll (colour); }

    juce::Colour colour;
};
