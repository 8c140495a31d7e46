#include "TQScreens.h"

namespace tqscreens
{
bool shootPickers (TQEditor&, TQProcessor&, const juce::File&)
{
    return true;
}
} // namespace tqscreens
