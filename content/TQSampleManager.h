#pragma once

#include <juce_core/juce_core.h>

class TQManager;

/** The sample library: factory content, imported samples and the user's folders. */
class TQSampleManager
{
public:
    explicit TQSampleManager (TQManager& owner);

private:
    TQManager& manager;

    JUCE_DECLARE_NON_COPYABLE (TQSampleManager)
};
