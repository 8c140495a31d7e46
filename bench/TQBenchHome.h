#pragma once

// The benchmarks' own home folder: HOME, XDG_CONFIG_HOME and XDG_DATA_HOME point at a fresh
// temporary folder before anything asks for a folder, so that neither the processors built
// here nor the plug-ins hosted here touch the real user's files.

#include "TQPaths.h"
#include "TQPresetLibraryWriter.h"
#include "TQProcessor.h"

#include <cstdlib>
#include <string>

class TQBenchHome
{
public:
    /** Made by the benchmarks' main before JUCE starts; removed when the run ends. */
    static TQBenchHome& instance()
    {
        static TQBenchHome home;
        return home;
    }

    /** A library of 1,000 presets over synthesised samples in the program's own data folder,
        written once and catalogued once by a processor, as the previous session of the
        program would have left it. */
    static void ensureRollLibrary()
    {
        static const bool written = []
        {
            const auto samples = tqtest::PresetLibraryWriter::writeSamples (TQPaths::instance().getLibraryRoot(), 4, 11);
            tqtest::PresetLibraryWriter::writeLibrary (TQPaths::instance().presetsFolder, samples, 1000, 11);
            TQProcessor previousSession;
            juce::ignoreUnused (previousSession);
            return true;
        }();

        juce::ignoreUnused (written);
    }

    const std::string& getPath() const noexcept   { return home; }

private:
    TQBenchHome()
    {
        char pattern[] = "/tmp/tq-bench-XXXXXX";

        if (const char* dir = ::mkdtemp (pattern))
        {
            home = dir;
            ::setenv ("HOME", dir, 1);
            ::setenv ("XDG_CONFIG_HOME", (home + "/.config").c_str(), 1);
            ::setenv ("XDG_DATA_HOME", (home + "/.local/share").c_str(), 1);
            ::setenv ("TMPDIR", dir, 1);
        }
    }

    ~TQBenchHome()
    {
        if (! home.empty())
            juce::File (home).deleteRecursively();
    }

    std::string home;
};
