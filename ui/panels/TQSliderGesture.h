#pragma once

#include "TQActionManager.h"

#include <utility>

/** One undo step for a whole slider gesture (a drag, a typed value, a wheel step, a
    double-click reset): the step opens right before the gesture's first change of the
    model, so that a gesture that changes nothing records nothing, and closes when the
    gesture ends. A change outside any gesture is a step of its own. */
class TQSliderGesture
{
public:
    void begin() noexcept   { inGesture = true; }

    /** Makes a change of the model inside the gesture's step. */
    template <typename Change>
    void apply (TQActionManager& actions, Change&& change)
    {
        if (open)
        {
            change();
            return;
        }

        actions.startAction();

        if (inGesture)
        {
            open = true;
            change();
            return;
        }

        change();
        actions.endAction();
    }

    void end (TQActionManager& actions)
    {
        inGesture = false;

        if (std::exchange (open, false))
            actions.endAction();
    }

    bool isInGesture() const noexcept   { return inGesture; }
    bool isOpen() const noexcept        { return open; }

private:
    bool inGesture = false;
    bool open = false;
};
