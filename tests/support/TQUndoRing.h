#pragma once

#include "TQActionManager.h"

namespace tqtest
{

/** Undoes every step the undo ring holds and says how many there were. The ring holds at
    most ringSize steps: a count above that means it never ran empty. */
inline int undoAll (TQActionManager& actions)
{
    int n = 0;

    while (actions.canUndo() && n <= TQActionManager::ringSize)
    {
        actions.undo();
        ++n;
    }

    return n;
}

} // namespace tqtest
