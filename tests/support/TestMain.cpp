#include <juce_events/juce_events.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace
{
// Every test run gets its own home, config and temporary folders, so no test ever touches
// a real user's files.
std::string makeTestHome()
{
    char pattern[] = "/tmp/tq-tests-XXXXXX";
    const char* dir = ::mkdtemp (pattern);

    if (dir == nullptr)
        std::abort();

    const std::string home (dir);
    const std::string config = home + "/.config";
    const std::string tmp = home + "/tmp";
    juce::File (config).createDirectory();
    juce::File (tmp).createDirectory();

    ::setenv ("HOME", home.c_str(), 1);
    ::setenv ("XDG_CONFIG_HOME", config.c_str(), 1);
    ::setenv ("XDG_DATA_HOME", (home + "/.local/share").c_str(), 1);
    ::setenv ("TMPDIR", tmp.c_str(), 1);
    return home;
}
} // namespace

int main (int argc, char** argv)
{
    const auto home = makeTestHome();
    ::testing::InitGoogleTest (&argc, argv);

    int result = 0;
    {
        const juce::ScopedJuceInitialiser_GUI juce;
        result = RUN_ALL_TESTS();
    }

    juce::File (home).deleteRecursively();
    return result;
}
