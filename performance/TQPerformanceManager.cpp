#include "TQPerformanceManager.h"

TQPerformanceManager::TQPerformanceManager (TQManager& owner)
    : manager (owner)
{
    pendingKeys.reserve (128);
}

void TQPerformanceManager::applyPendingEvents()
{
    if (! quantise.load())
        return;

    const juce::ScopedLock sl (lock);

    if (pendingSnapshot == noPendingSnapshot && pendingKeys.empty())
        return;

    pendingKeys.clear();
    pendingSnapshot = noPendingSnapshot;
    juce::ignoreUnused (manager);
}
