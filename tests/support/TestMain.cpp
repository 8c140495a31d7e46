#include <juce_events/juce_events.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#if TQ_CHECK_RENDER_LOCKS
 #include "TQRenderLock.h"
 #include "TQRenderLockWatch.h"
#endif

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

#if TQ_CHECK_RENDER_LOCKS
/** Names every test during which some thread read a preset or state file, or waited for a
    pool job, while holding a lock that the render takes; the run then fails. */
struct RenderLockWatch : ::testing::EmptyTestEventListener
{
    void OnTestStart (const ::testing::TestInfo&) override
    {
        before = TQRenderLock::getNumViolations();
        expected = 0;
    }

    void OnTestEnd (const ::testing::TestInfo& info) override
    {
        if (TQRenderLock::getNumViolations() - before == expected)
            return;

        failed = true;
        std::fprintf (stderr, "render lock held while %s in %s.%s\n", TQRenderLock::getLastViolation(),
                      info.test_suite_name(), info.name());
    }

    static inline int expected = 0;
    int before = 0;
    bool failed = false;
};
#endif
} // namespace

#if TQ_CHECK_RENDER_LOCKS
void tqtest::expectRenderLockViolations (int count)
{
    RenderLockWatch::expected += count;
}
#endif

int main (int argc, char** argv)
{
    const auto home = makeTestHome();
    ::testing::InitGoogleTest (&argc, argv);

#if TQ_CHECK_RENDER_LOCKS
    TQRenderLock::setCheckingEnabled (true);
    auto* watch = new RenderLockWatch();
    ::testing::UnitTest::GetInstance()->listeners().Append (watch);   // owned by the listener list
#endif

    int result = 0;
    {
        const juce::ScopedJuceInitialiser_GUI juce;
        result = RUN_ALL_TESTS();
    }

#if TQ_CHECK_RENDER_LOCKS
    if (watch->failed && result == 0)
        result = 1;
#endif

    juce::File (home).deleteRecursively();
    return result;
}
