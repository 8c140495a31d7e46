/*
 * Gives the host a new processor, which the caller then owns.
 */
#include "TQProcessor.h"

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new TQProcessor();
}
