// Writes the factory sound set: synthesised samples and grooves for every genre at every
// complexity level, packed as the archive that the first run downloads and installs.
//
//   tq_make_factory_soundset <archive file>

#include "TQFactorySoundSet.h"

#include <juce_events/juce_events.h>

#include <iostream>

int main (int argc, char** argv)
{
    if (argc < 2)
    {
        std::cerr << "usage: tq_make_factory_soundset <archive file>\n";
        return 2;
    }

    const juce::ScopedJuceInitialiser_GUI juce;
    const auto target = juce::File::getCurrentWorkingDirectory().getChildFile (juce::String (argv[1]));

    if (! tqfactory::writeArchive (target))
    {
        std::cerr << "cannot write " << target.getFullPathName() << "\n";
        return 1;
    }

    std::array<int, 6> perLevel {};
    const auto presets = tqfactory::makePresets();

    for (const auto& p : presets)
        perLevel[juce::jmin<size_t> (5, p.content.level)]++;

    std::cout << tqfactory::totalSamples() << " samples, " << presets.size() << " presets; per level:";

    for (auto n : perLevel)
        std::cout << ' ' << n;

    std::cout << '\n';
    return (int) presets.size() == factoryPresetCount ? 0 : 1;
}
