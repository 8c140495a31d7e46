#include "tqkAnimator.h"

namespace tqk
{

Animator::Animator() = default;

Animator::~Animator()
{
    stopTimer();
}

void Animator::addAnimation (juce::Component* component, StepFunction step)
{
    Animation animation { juce::WeakReference<juce::Component> (component), std::move (step), false };

    if (ticking)
    {
        // The map is being walked and the replaced function may be the one running now:
        // mark it, and add the new animation once the tick has finished.
        if (auto found = animations.find (component); found != animations.end())
            found->second.replaced = true;

        addedDuringTick[component] = std::move (animation);
        return;   // started, if need be, when the tick ends
    }

    animations[component] = std::move (animation);

    if (! isTimerRunning())
        startTimer (tickMilliseconds);
}

void Animator::timerCallback()
{
    if (ticking)
        return;

    ticking = true;

    for (auto& [key, animation] : animations)
    {
        juce::ignoreUnused (key);

        if (animation.replaced || animation.component == nullptr || ! animation.step)
        {
            animation.replaced = true;
            continue;
        }

        if (! animation.step())
            animation.replaced = true;
    }

    for (auto it = animations.begin(); it != animations.end();)
    {
        if (it->second.replaced)
            it = animations.erase (it);
        else
            ++it;
    }

    ticking = false;

    for (auto& [component, animation] : addedDuringTick)
        animations[component] = std::move (animation);

    addedDuringTick.clear();

    // Nothing left to animate: no more ticks until the next animation is added.
    if (animations.empty())
        stopTimer();
    else if (! isTimerRunning())
        startTimer (tickMilliseconds);
}

size_t Animator::getNumAnimations() const noexcept
{
    auto count = addedDuringTick.size();

    for (const auto& entry : animations)
        if (! entry.second.replaced)
            ++count;

    return count;
}

bool Animator::isAnimating (const juce::Component* component) const noexcept
{
    auto* key = const_cast<juce::Component*> (component);

    if (addedDuringTick.count (key) != 0)
        return true;

    const auto found = animations.find (key);
    return found != animations.end() && ! found->second.replaced && found->second.component != nullptr;
}

} // namespace tqk
