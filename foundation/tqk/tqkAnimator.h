#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <unordered_map>

namespace tqk
{

/** Drives small UI animations from one 20 ms timer. An animation is a step function
    bound to a component: it is called every tick until it returns false or the
    component no longer exists. A component has at most one animation at a time.

    The timer runs only while there is something to animate: adding an animation starts
    it, and the tick that ends the last one stops it.

    A step function may add or replace animations (its own included) while it runs: an
    animation added during a tick starts at the next tick, and one it replaces is not
    called again. Message thread only. */
class Animator : public juce::Timer
{
public:
    using StepFunction = std::function<bool()>;

    static constexpr int tickMilliseconds = 20;

    struct Animation
    {
        juce::WeakReference<juce::Component> component;
        StepFunction step;
        bool replaced = false;
    };

    Animator();
    ~Animator() override;

    /** Registers the step function for the component, replacing any animation it has
        (the old step function is destroyed without a further call). A null component is
        accepted; its animation is dropped at the next tick. */
    void addAnimation (juce::Component* component, StepFunction step);

    /** One tick; the last one when no animation is left. */
    void timerCallback() override;

    /** The number of registered animations, counting those added during the running tick. */
    size_t getNumAnimations() const noexcept;

    /** True while the component has an animation that will be called at the next tick. */
    bool isAnimating (const juce::Component* component) const noexcept;

private:
    std::unordered_map<juce::Component*, Animation> animations;
    std::unordered_map<juce::Component*, Animation> addedDuringTick;
    bool ticking = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Animator)
};

} // namespace tqk
