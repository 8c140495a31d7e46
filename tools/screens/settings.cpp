#include "TQScreens.h"

namespace tqscreens
{
bool shootSettings (TQEditor&, TQProcessor&, const juce::File&)
{
    return true;
}
} // namespace tqscreens
