// Writes the factory sound set: synthesised samples and, for every genre, a kit and grooves
// of rising complexity, packed as the archive that the first run downloads and installs.
//
//   tq_make_factory_soundset <archive file> [--list | --contents <header>]
//
// --list also prints every preset: its level, its active steps and its track volumes.
// --contents also writes the header that the program keeps of the set (its preset count and
// its smart presets): content/factory/TQFactoryContents.h, checked in.

#include "TQFactorySoundSet.h"
#include "TQFactoryContents.h"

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

    const auto buffers = tqfactory::makeSampleBuffers();
    const auto presets = tqfactory::makePresets (buffers);
    const auto figures = tqfactory::figuresOf (presets, buffers);
    std::array<int, 6> perLevel {};

    for (const auto& p : presets)
        perLevel[juce::jmin<size_t> (5, p.content.level)]++;

    std::cout << tqfactory::totalSamples() << " samples, " << presets.size() << " presets, "
              << figures.distinctRhythms << " distinct rhythms, at least " << figures.fewestRhythmsInAStyle
              << " per style (" << figures.styleWithFewest << "), loudest mix estimate "
              << juce::Decibels::gainToDecibels (figures.loudestEstimate) << " dBFS, "
              << target.getSize() << " bytes; per level:";

    for (auto n : perLevel)
        std::cout << ' ' << n;

    std::cout << '\n';

    if (argc > 3 && juce::String (argv[2]) == "--contents")
    {
        const auto header = juce::File::getCurrentWorkingDirectory().getChildFile (juce::String (argv[3]));

        if (! header.replaceWithText (tqfactory::contentsHeader (presets), false, false, "\n"))
        {
            std::cerr << "cannot write " << header.getFullPathName() << "\n";
            return 1;
        }
    }

    if (argc > 2 && juce::String (argv[2]) == "--list")
    {
        for (const auto& p : presets)
        {
            int active = 0;
            juce::String volumes;

            for (const auto& t : p.content.tracks)
            {
                for (const auto& s : t.steps)
                    active += s.active ? 1 : 0;

                volumes << " " << juce::String (t.volume, 2);
            }

            std::cout << p.name << ": level " << (int) p.content.level << ", " << active << " steps, volumes" << volumes << '\n';
        }
    }

    return (int) presets.size() == TQFactory::factoryPresetCount ? 0 : 1;
}
