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
}
