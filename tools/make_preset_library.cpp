// Writes a preset library for tests, benchmarks and trying the program out: synthesised
// drum samples below a sample library root and user presets with varied complexity levels,
// genre tags and smart marks below a Presets folder, all in the program's own formats.
//
//   tq_make_preset_library <presets folder> <sample library root> [count] [seed]

#include "TQPresetLibraryWriter.h"

#include <juce_events/juce_events.h>

#include <iostream>

int main (int argc, char** argv)
{
    if (argc < 3)
    {
        std::cerr << "usage: tq_make_preset_library <presets folder> <sample library root> [count] [seed]\n";
        return 2;
    }

    const juce::ScopedJuceInitialiser_GUI juce;
    const auto cwd = juce::File::getCurrentWorkingDirectory();
    const auto presets = cwd.getChildFile (juce::String (argv[1]));
    const auto samples = cwd.getChildFile (juce::String (argv[2]));
    const int count = argc > 3 ? juce::jlimit (1, 100000, juce::String (argv[3]).getIntValue()) : 300;
    const auto seed = (std::uint32_t) (argc > 4 ? juce::String (argv[4]).getLargeIntValue() : 4);

    if (! presets.createDirectory() || ! samples.createDirectory())
    {
        std::cerr << "cannot create the target folders\n";
        return 1;
    }

    const auto paths = tqtest::PresetLibraryWriter::writeSamples (samples, 4, seed);
    const auto summary = tqtest::PresetLibraryWriter::writeLibrary (presets, paths, count, seed);

    std::cout << paths.size() << " samples, " << summary.keys.size() << " presets ("
              << summary.smart.size() << " smart, " << summary.favorites.size() << " favourites); per level:";

    for (auto n : summary.perLevel)
        std::cout << ' ' << n;

    std::cout << '\n';
    return summary.keys.size() == (size_t) count ? 0 : 1;
}
