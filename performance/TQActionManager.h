#pragma once

#include <juce_core/juce_core.h>

class TQManager;
class TQProcessor;

/** The undo ring and the snapshot bank. */
class TQActionManager
{
public:
    TQActionManager (TQProcessor& processor, TQManager& owner);

    void startAction();
    void endAction();
    void reset();

private:
    TQProcessor& processor;
    TQManager& manager;
    bool actionOpen = false;

    JUCE_DECLARE_NON_COPYABLE (TQActionManager)
};
