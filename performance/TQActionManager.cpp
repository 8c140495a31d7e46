#include "TQActionManager.h"

TQActionManager::TQActionManager (TQSession& owner)
    : manager (owner)
{
}

void TQActionManager::startAction()
{
    actionOpen = true;
}

void TQActionManager::endAction()
{
    actionOpen = false;
}

void TQActionManager::reset()
{
    juce::ignoreUnused (manager);
    actionOpen = false;
    ++numResets;
}

void TQActionManager::serializeSnapshots (tqk::Writer&)
{
    // The bank holds no snapshot yet: an empty container stands for 24 empty slots.
}

void TQActionManager::deserializeSnapshots (tqk::Reader&)
{
}
