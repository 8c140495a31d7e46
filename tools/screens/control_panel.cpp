#include "TQScreens.h"

namespace tqscreens
{
bool shootControlPanel (TQEditor&, TQProcessor&, const juce::File&)
{
    return true;
}
} // namespace tqscreens
