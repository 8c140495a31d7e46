#include "TQSampleManager.h"

TQSampleManager::TQSampleManager (TQManager& owner)
    : manager (owner)
{
    juce::ignoreUnused (manager);
}
