#include "TQScreens.h"

namespace tqscreens
{
bool shootLibrary (TQEditor&, TQProcessor&, const juce::File&)
{
    return true;
}
} // namespace tqscreens
