#include "TQScreens.h"

namespace tqscreens
{
bool shootFeaturePanels (TQEditor&, TQProcessor&, const juce::File&)
{
    return true;
}
} // namespace tqscreens
