#include "TQScreens.h"

namespace tqscreens
{
bool shootSequencer (TQEditor&, TQProcessor&, const juce::File&)
{
    return true;
}
} // namespace tqscreens
