#include "TQActionManager.h"

TQActionManager::TQActionManager (TQProcessor& p, TQManager& owner)
    : processor (p), manager (owner)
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
    juce::ignoreUnused (processor, manager);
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
