#pragma once

#include <juce_core/juce_core.h>

#include <atomic>

class TQManager;

/** The preset and pack catalogue. */
class TQPresetManager
{
public:
    explicit TQPresetManager (TQManager& owner);

    /** True while a preset preview runs; the render then keeps its own clock. */
    bool isPreviewing() const noexcept   { return previewing.load(); }

    juce::String getCurrentPresetKey() const;

private:
    TQManager& manager;
    std::atomic<bool> previewing { false };
    juce::String currentPresetKey;
    mutable juce::CriticalSection keyLock;

    JUCE_DECLARE_NON_COPYABLE (TQPresetManager)
};
