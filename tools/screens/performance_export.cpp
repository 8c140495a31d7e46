#include "TQScreens.h"

namespace tqscreens
{
bool shootPerformanceAndExport (TQEditor&, TQProcessor&, const juce::File&)
{
    return true;
}
} // namespace tqscreens
