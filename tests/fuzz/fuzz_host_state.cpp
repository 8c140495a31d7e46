// Hands arbitrary bytes to the processor as the state a host restores, renders a block with
// what was loaded, then stores and restores the result once more.

#include "TQFuzzRig.h"

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    auto& rig = tqfuzz::rig();
    rig.processor->setStateInformation (data, (int) size);
    rig.renderBlock();

    juce::MemoryBlock stored;
    rig.processor->getStateInformation (stored);
    rig.processor->setStateInformation (stored.getData(), (int) stored.getSize());
    rig.settle();
    return 0;
}
