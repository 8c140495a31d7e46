#include "TQPerformanceManager.h"

TQPerformanceManager::TQPerformanceManager (TQSession& owner)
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

namespace
{
    enum : std::uint32_t
    {
        holdCueId = 0x37bf3c72, holdSoloId = 0xbb6fc928, holdSnapshotId = 0x0bcffc57,
        quantiseId = 0x3f4f89ec, retriggerId = 0xe9b6144c, snapshotActionId = 0xc93abc9a
    };
}

void TQPerformanceManager::saveState (tqk::Writer& w)
{
    w.write (holdCueId, holdCue.load());
    w.write (holdSoloId, holdSolo.load());
    w.write (holdSnapshotId, holdSnapshot.load());
    w.write (quantiseId, quantise.load());
    w.write (retriggerId, retrigger.load());
    w.write (snapshotActionId, (std::int32_t) snapshotAction.load());
}

void TQPerformanceManager::loadState (tqk::Reader& r)
{
    try
    {
        const bool cue = r.readOr (holdCueId, false);
        const bool soloHold = r.readOr (holdSoloId, false);
        const bool snapshotHold = r.readOr (holdSnapshotId, false);
        const bool quant = r.readOr (quantiseId, false);
        const bool retrig = r.readOr (retriggerId, false);
        const auto action = r.readOr (snapshotActionId, (std::int32_t) 0);

        holdCue = cue;
        holdSolo = soloHold;
        holdSnapshot = snapshotHold;
        quantise = quant;
        retrigger = retrig;
        snapshotAction = juce::jlimit (0, 3, (int) action);
    }
    catch (const tqk::SerializationError&)
    {
    }
}

void TQPerformanceManager::clearSnapshot (std::uint8_t slot)
{
    if (slot >= 24)
        return;

    if (activeSnapshot == (int) slot)
        activeSnapshot = -1;
}
