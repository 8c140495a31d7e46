#include <juce_events/juce_events.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <initializer_list>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#if TQ_CHECK_RENDER_LOCKS
 #include "TQRenderLock.h"
 #include "TQRenderLockWatch.h"
 #include <execinfo.h>
#endif

#if TQ_TESTS_IN_PROCESS
 #include "TQPaths.h"
 #include "TQSettings.h"
 #include "tqkThreadPool.h"
#endif

extern char** environ;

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
    ::setenv ("HOME", home.c_str(), 1);
    ::setenv ("XDG_CONFIG_HOME", (home + "/.config").c_str(), 1);
    ::setenv ("XDG_DATA_HOME", (home + "/.local/share").c_str(), 1);
    ::setenv ("TMPDIR", (home + "/tmp").c_str(), 1);
    return home;
}

/** Empties the home folder back to the bare config and temporary folders it started with. */
void resetTestHome (const std::string& home)
{
    const juce::File root (home);

    for (const auto& child : root.findChildFiles (juce::File::findFilesAndDirectories, false, "*",
                                                  juce::File::FollowSymlinks::no))
        child.deleteRecursively (false);

    root.getChildFile (".config").createDirectory();
    root.getChildFile ("tmp").createDirectory();
}

//==============================================================================
/** The test process's own X server. Parallel test processes never share a display, so no
    window of one can take the keyboard focus or the pointer from a test of another. Xvfb
    picks a free display itself (-displayfd) and keeps what its clients made after the last
    one leaves (-noreset). Ended with the process. */
class OwnDisplay
{
public:
    bool start()
    {
        int fds[2];
        if (::pipe (fds) != 0)
            return false;

        const auto fd = std::to_string (fds[1]);
        const char* argv[] = { "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24",
                               "-nolisten", "tcp", "-noreset", nullptr };

        posix_spawn_file_actions_t actions;
        ::posix_spawn_file_actions_init (&actions);
        ::posix_spawn_file_actions_addclose (&actions, fds[0]);
        ::posix_spawn_file_actions_addopen (&actions, 1, "/dev/null", O_WRONLY, 0);
        ::posix_spawn_file_actions_addopen (&actions, 2, "/dev/null", O_WRONLY, 0);
        const auto spawned = ::posix_spawnp (&pid, "Xvfb", &actions, nullptr, const_cast<char**> (argv), environ);
        ::posix_spawn_file_actions_destroy (&actions);
        ::close (fds[1]);

        if (spawned != 0)
        {
            pid = -1;
            ::close (fds[0]);
            return false;
        }

        // The server writes its display number once it accepts connections.
        std::string number;
        pollfd p { fds[0], POLLIN, 0 };

        while (::poll (&p, 1, 20000) > 0)
        {
            char c = 0;
            if (::read (fds[0], &c, 1) != 1 || c == '\n')
                break;
            number += c;
        }

        ::close (fds[0]);

        if (number.empty())
        {
            stop();
            return false;
        }

        ::setenv ("DISPLAY", (":" + number).c_str(), 1);
        return true;
    }

    void stop()
    {
        if (pid <= 0)
            return;

        ::kill (pid, SIGTERM);
        int status = 0;
        while (::waitpid (pid, &status, 0) < 0 && errno == EINTR) {}
        pid = -1;
    }

    ~OwnDisplay()   { stop(); }

private:
    pid_t pid = -1;
};

/** A bare X server knows none of the window-manager atoms that a desktop session has created
    long before a program starts, and JUCE looks those up without creating them: a window made
    with one of them missing fails with BadAtom. They are created here, as any session's window
    manager would have. On a server that resets when its last client leaves (a display that
    was given, not our own), the connection has to stay open while the tests run. */
struct WindowManagerAtoms
{
    using CloseDisplay = int (*) (void*);

    bool create (bool keepConnection)
    {
        auto* x11 = ::dlopen ("libX11.so.6", RTLD_NOW | RTLD_LOCAL);

        if (x11 == nullptr)
            return false;

        using OpenDisplay = void* (*) (const char*);
        using InternAtom = unsigned long (*) (void*, const char*, int);
        auto open = reinterpret_cast<OpenDisplay> (::dlsym (x11, "XOpenDisplay"));
        auto intern = reinterpret_cast<InternAtom> (::dlsym (x11, "XInternAtom"));
        close = reinterpret_cast<CloseDisplay> (::dlsym (x11, "XCloseDisplay"));

        if (open == nullptr || intern == nullptr || close == nullptr)
            return false;

        auto* display = open (nullptr);

        if (display == nullptr)
            return false;

        for (auto* name : { "WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW", "_NET_WM_PING",
                            "WM_CHANGE_STATE", "WM_STATE", "_NET_WM_WINDOW_TYPE", "_NET_WM_STATE",
                            "_NET_WM_STATE_HIDDEN" })
            intern (display, name, 0);

        if (keepConnection)
            held = display;
        else
            close (display);

        return true;   // the library stays loaded
    }

    ~WindowManagerAtoms()
    {
        if (held != nullptr)
            close (held);
    }

    void* held = nullptr;
    CloseDisplay close = nullptr;
};

//==============================================================================
/** What a test leaves behind in the process is gone before the next one starts: the calls it
    posted are delivered (to whatever still stands), its files in the home folder are removed
    and the process-wide preferences are back at their defaults. A test passes alone or after
    any other. */
struct FreshProcessState : ::testing::EmptyTestEventListener
{
    explicit FreshProcessState (std::string h) : home (std::move (h)) {}

    void OnTestEnd (const ::testing::TestInfo& info) override
    {
#if TQ_TESTS_IN_PROCESS
        // The shared pool's jobs (the preview players' reads) end before their files go.
        const auto end = juce::Time::getMillisecondCounter() + 10000;
        while (tqk::ThreadPool::getShared()->getNumJobs() > 0 && juce::Time::getMillisecondCounter() < end)
            juce::Thread::sleep (1);
#endif

        if (! deliverPostedCalls())
            std::fprintf (stderr, "the message queue did not drain after %s.%s\n", info.test_suite_name(), info.name());

        resetTestHome (home);

#if TQ_TESTS_IN_PROCESS
        const TQSettings defaults { juce::File() };
        auto& settings = TQSettings::instance();
        settings.extraFontHeight = defaults.extraFontHeight.load();
        settings.autosaveRemix = defaults.autosaveRemix.load();

        auto& paths = TQPaths::instance();
        paths.setLibraryRoot (paths.documentsRoot);
#endif
    }

    /** Posts a marker and runs the loop until it arrives: everything posted before it has
        been delivered by then. */
    static bool deliverPostedCalls()
    {
        auto* mm = juce::MessageManager::getInstanceWithoutCreating();

        if (mm == nullptr || ! mm->isThisTheMessageThread())
            return true;

        auto arrived = std::make_shared<std::atomic<bool>> (false);
        juce::MessageManager::callAsync ([arrived] { *arrived = true; });
        const auto end = juce::Time::getMillisecondCounter() + 10000;

        while (! *arrived && juce::Time::getMillisecondCounter() < end)
            mm->runDispatchLoopUntil (5);

        return arrived->load();
    }

    std::string home;
};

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
    resetTestHome (home);
    ::testing::InitGoogleTest (&argc, argv);

    // Each test process opens its windows on an X server of its own, unless it is told to
    // use the display it was given (to watch the tests on a desktop).
    OwnDisplay display;
    const auto useGivenDisplay = std::getenv ("TQ_TESTS_USE_DISPLAY") != nullptr && std::getenv ("DISPLAY") != nullptr;
    const auto listing = ::testing::GTEST_FLAG (list_tests);

    if (! useGivenDisplay && ! listing && ! display.start())
    {
        std::fprintf (stderr, "no X server could be started: Xvfb is needed (tools/install-deps.sh installs it)\n");
        return 1;
    }

    WindowManagerAtoms atoms;
    if (! listing)
        atoms.create (useGivenDisplay);

    auto& listeners = ::testing::UnitTest::GetInstance()->listeners();

#if TQ_CHECK_RENDER_LOCKS
    TQRenderLock::setCheckingEnabled (true);

    // TQ_RENDER_LOCK_TRACE=1 prints where each violation was made (addresses for addr2line).
    if (std::getenv ("TQ_RENDER_LOCK_TRACE") != nullptr)
        TQRenderLock::setViolationHandler ([] (const char* what)
        {
            void* frames[48];
            const auto n = ::backtrace (frames, 48);
            ::write (2, "render lock violation: ", 23);
            ::write (2, what, std::strlen (what));
            ::write (2, "\n", 1);
            ::backtrace_symbols_fd (frames, n, 2);
        });
    auto* watch = new RenderLockWatch();
    listeners.Append (watch);   // owned by the listener list
#endif

    int result = 0;
    {
        const juce::ScopedJuceInitialiser_GUI juce;
        listeners.Append (new FreshProcessState (home));
        result = RUN_ALL_TESTS();
    }

#if TQ_CHECK_RENDER_LOCKS
    if (watch->failed && result == 0)
        result = 1;
#endif

    juce::File (home).deleteRecursively();
    return result;
}
