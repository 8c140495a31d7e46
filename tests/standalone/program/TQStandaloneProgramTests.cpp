// The built standalone program, started as a user would start it: on its own X display
// (Xvfb), in a fresh home folder, with no audio device.
#include "TQStandaloneState.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <optional>
#include <string>
#include <vector>

extern char** environ;

namespace
{
const juce::String programPath (TQ_STANDALONE_PROGRAM);

/** A child process started with its own environment; killed if still running at the end. */
class Child
{
public:
    Child (const std::vector<std::string>& args, const std::vector<std::string>& env)
    {
        std::vector<char*> argv, envp;
        for (auto& a : args) argv.push_back (const_cast<char*> (a.c_str()));
        for (auto& e : env)  envp.push_back (const_cast<char*> (e.c_str()));
        argv.push_back (nullptr);
        envp.push_back (nullptr);

        if (::posix_spawnp (&pid, argv[0], nullptr, nullptr, argv.data(), envp.empty() ? environ : envp.data()) != 0)
            pid = -1;
    }

    ~Child()
    {
        if (pid > 0 && ! exitStatus)
        {
            ::kill (pid, SIGKILL);
            waitFor (5000);
        }
    }

    bool started() const noexcept   { return pid > 0; }
    pid_t id() const noexcept       { return pid; }
    void signal (int sig) const     { if (pid > 0) ::kill (pid, sig); }
    bool isRunning()                { return pid > 0 && ! poll(); }

    /** The raw wait status once it ended within the time, else nothing. */
    std::optional<int> waitFor (int timeoutMs)
    {
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;

        while (! poll())
        {
            if (juce::Time::getMillisecondCounter() > end)
                return {};

            juce::Thread::sleep (20);
        }

        return exitStatus;
    }

private:
    bool poll()
    {
        if (exitStatus)
            return true;

        int status = 0;
        if (::waitpid (pid, &status, WNOHANG) == pid)
            exitStatus = status;

        return exitStatus.has_value();
    }

    pid_t pid = -1;
    std::optional<int> exitStatus;
};

std::string runAndRead (const std::string& command)
{
    std::string result;
    if (auto* pipe = ::popen (command.c_str(), "r"))
    {
        char buffer[512];
        while (auto n = std::fread (buffer, 1, sizeof (buffer), pipe))
            result.append (buffer, n);
        ::pclose (pipe);
    }
    return result;
}

bool onPath (const char* tool)
{
    return ::system ((std::string ("command -v ") + tool + " >/dev/null 2>&1").c_str()) == 0;
}

/** Xvfb on the first free display from :91 on. */
struct VirtualDisplay
{
    VirtualDisplay()
    {
        for (int n = 91; n < 160 && number < 0; ++n)
        {
            if (juce::File ("/tmp/.X" + juce::String (n) + "-lock").exists()
                || juce::File ("/tmp/.X11-unix/X" + juce::String (n)).exists())
                continue;

            server = std::make_unique<Child> (std::vector<std::string> { "Xvfb", ":" + std::to_string (n), "-screen", "0",
                                                                         "1280x1024x24", "-nolisten", "tcp" },
                                              std::vector<std::string> {});
            const juce::File socket ("/tmp/.X11-unix/X" + juce::String (n));
            const auto end = juce::Time::getMillisecondCounter() + 10000;

            while (server->isRunning() && ! socket.exists() && juce::Time::getMillisecondCounter() < end)
                juce::Thread::sleep (20);

            if (server->isRunning() && socket.exists())
                number = n;
            else
                server.reset();   // taken meanwhile, or failed: try the next one
        }
    }

    ~VirtualDisplay()
    {
        if (server != nullptr)
        {
            server->signal (SIGTERM);
            server->waitFor (5000);
        }
    }

    std::string name() const   { return ":" + std::to_string (number); }

    int number = -1;
    std::unique_ptr<Child> server;
};

/** Whether the running process has a handler of its own for the signal (its SigCgt mask). */
bool catchesSignal (pid_t pid, int sig)
{
    const auto status = juce::File ("/proc/" + juce::String (pid) + "/status").loadFileAsString();
    const auto mask = status.fromFirstOccurrenceOf ("SigCgt:", false, false).upToFirstOccurrenceOf ("\n", false, false).trim();
    return mask.isNotEmpty() && ((juce::uint64) mask.getHexValue64() >> (sig - 1) & 1u) != 0;
}

struct WindowInfo
{
    bool viewable = false;
    int width = 0, height = 0;
};

/** The top-level window of that title made by the process `pid` (its name is a UTF-8 string,
    which only the tree listing of xwininfo shows), with its size and whether it is on the
    screen. The owner matters: a program that has already ended can leave its window behind for
    a moment, while the server works through requests it sent before it went. */
std::optional<WindowInfo> findWindow (const VirtualDisplay& display, const std::string& title, pid_t pid)
{
    const auto tree = juce::StringArray::fromLines (runAndRead ("xwininfo -display " + display.name() + " -root -children 2>/dev/null"));
    const auto owner = "_NET_WM_PID(CARDINAL) = " + juce::String (pid);

    for (const auto& line : tree)
    {
        if (! line.contains ("\"" + juce::String (title) + "\":"))
            continue;

        const auto id = line.trim().upToFirstOccurrenceOf (" ", false, false);

        if (! id.startsWith ("0x"))
            continue;

        const auto property = juce::String (runAndRead ("xprop -display " + display.name() + " -id " + id.toStdString() + " _NET_WM_PID 2>/dev/null")).trim();

        if (property != owner)
            continue;

        const auto text = juce::String (runAndRead ("xwininfo -display " + display.name() + " -id " + id.toStdString() + " 2>/dev/null"));

        auto value = [&text] (const char* key)
        {
            return text.fromFirstOccurrenceOf (key, false, false).upToFirstOccurrenceOf ("\n", false, false).trim().getIntValue();
        };

        return WindowInfo { text.contains ("IsViewable"), value ("Width:"), value ("Height:") };
    }

    return {};
}

struct ProgramRun
{
    ProgramRun (const VirtualDisplay& display, const juce::File& home)
        : program ({ programPath.toStdString() },
                   { "HOME=" + home.getFullPathName().toStdString(),
                     "DISPLAY=" + display.name(),
                     "PATH=/usr/bin:/bin",
                     // An empty sound configuration: no audio device, on any machine.
                     "ALSA_CONFIG_PATH=" + home.getChildFile ("asound.conf").getFullPathName().toStdString() })
    {
    }

    /** Waits until the main window is on the screen. */
    std::optional<WindowInfo> waitForWindow (const VirtualDisplay& display)
    {
        const auto end = juce::Time::getMillisecondCounter() + 60000;

        while (program.isRunning() && juce::Time::getMillisecondCounter() < end)
        {
            if (auto info = findWindow (display, "Tactera 4", program.id()); info && info->viewable)
                return info;

            juce::Thread::sleep (100);
        }

        return {};
    }

    Child program;
};

struct StandaloneProgram : ::testing::Test
{
    void SetUp() override
    {
        if (! onPath ("Xvfb") || ! onPath ("xwininfo") || ! onPath ("xprop"))
            GTEST_FAIL() << "Xvfb, xwininfo and xprop are needed (tools/install-deps.sh installs them)";

        ASSERT_TRUE (juce::File (programPath).existsAsFile()) << programPath;
        ASSERT_TRUE (home.createDirectory().wasOk());
        ASSERT_TRUE (home.getChildFile ("asound.conf").replaceWithText (""));
        display = std::make_unique<VirtualDisplay>();
        ASSERT_GE (display->number, 0) << "no X display could be started";
    }

    void TearDown() override
    {
        display.reset();
        home.deleteRecursively();
    }

    juce::File stateFile() const
    {
        return home.getChildFile (".config").getChildFile ("Ostrovane").getChildFile ("Tactera 4").getChildFile ("state.tqx");
    }

    juce::File home = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("tq-standalone-home", "", false);
    std::unique_ptr<VirtualDisplay> display;
};
} // namespace

TEST_F (StandaloneProgram, ShowsItsWindowEndsOnATerminationSignalAndKeepsItsStateFile)
{
    using State = TQStandaloneState;

    // First start: a fresh home, no state file yet.
    {
        ProgramRun run (*display, home);
        ASSERT_TRUE (run.program.started());

        const auto window = run.waitForWindow (*display);
        ASSERT_TRUE (window.has_value()) << "the main window did not appear";
        // The editor under the 26-pixel title bar, inside the window's one-pixel border.
        EXPECT_EQ (window->width, 1 + 1024 + 1);
        EXPECT_EQ (window->height, 1 + 26 + 768 + 1);

        // SIGUSR1 asks for a rescan of the libraries, which does not end the program.
        run.program.signal (SIGUSR1);
        EXPECT_FALSE (run.program.waitFor (500).has_value()) << "ended by SIGUSR1";

        run.program.signal (SIGTERM);
        const auto status = run.program.waitFor (30000);
        ASSERT_TRUE (status.has_value()) << "still running after SIGTERM";
        ASSERT_TRUE (WIFEXITED (*status)) << "ended by signal " << WTERMSIG (*status);
        EXPECT_EQ (WEXITSTATUS (*status), 0);
    }

    ASSERT_TRUE (stateFile().existsAsFile());
    EXPECT_TRUE (stateFile().getSiblingFile ("MidiMappings.tqx").existsAsFile());   // the learned bindings beside it
    State::Content first;
    ASSERT_TRUE (State::read (stateFile(), first, [] (tqk::Reader&) {}));
    EXPECT_FALSE (first.lockMidiOutputNotes);
    EXPECT_TRUE (first.midiInputs.isEmpty());

    // Second start: a state that only a read of the file can have brought back.
    auto stored = first;
    stored.lockMidiOutputNotes = true;
    stored.hasOutputNotes = true;
    stored.outputNotes[2] = { true, 36 };
    ASSERT_TRUE (State::write (stateFile(), stored, {}));

    {
        ProgramRun run (*display, home);
        ASSERT_TRUE (run.waitForWindow (*display).has_value());

        run.program.signal (SIGINT);
        const auto status = run.program.waitFor (30000);
        ASSERT_TRUE (status.has_value()) << "still running after SIGINT";
        ASSERT_TRUE (WIFEXITED (*status));
        EXPECT_EQ (WEXITSTATUS (*status), 0);
    }

    State::Content second;
    bool hasMidiState = false;
    ASSERT_TRUE (State::read (stateFile(), second, [&] (tqk::Reader&) { hasMidiState = true; }));
    EXPECT_TRUE (second.lockMidiOutputNotes);
    EXPECT_EQ (second.outputNotes[2], (State::OutputNote { true, 36 }));
    EXPECT_TRUE (hasMidiState);
}

TEST_F (StandaloneProgram, ATerminationSignalBeforeTheWindowAndAHangupEndItAndWriteItsState)
{
    // The display server is held still: the program cannot get past opening its window, so
    // a signal sent now comes before the window exists.
    display->server->signal (SIGSTOP);
    struct Resume { Child& server; ~Resume() { server.signal (SIGCONT); } } resume { *display->server };

    {
        ProgramRun run (*display, home);
        ASSERT_TRUE (run.program.started());

        const auto end = juce::Time::getMillisecondCounter() + 30000;
        bool caught = false;

        while (run.program.isRunning() && ! (caught = catchesSignal (run.program.id(), SIGTERM))
               && juce::Time::getMillisecondCounter() < end)
            juce::Thread::sleep (5);

        EXPECT_TRUE (caught) << "SIGTERM was not handled before the program reached its display";
        EXPECT_TRUE (catchesSignal (run.program.id(), SIGHUP));

        run.program.signal (SIGTERM);
        display->server->signal (SIGCONT);

        const auto status = run.program.waitFor (60000);
        ASSERT_TRUE (status.has_value()) << "still running after SIGTERM";
        ASSERT_TRUE (WIFEXITED (*status)) << "ended by signal " << WTERMSIG (*status);
        EXPECT_EQ (WEXITSTATUS (*status), 0);
    }

    EXPECT_TRUE (stateFile().existsAsFile());
    ASSERT_TRUE (stateFile().deleteFile());

    // The terminal that started it goes away: a hangup ends it as a termination does.
    {
        ProgramRun run (*display, home);
        ASSERT_TRUE (run.waitForWindow (*display).has_value());

        run.program.signal (SIGHUP);
        const auto status = run.program.waitFor (30000);
        ASSERT_TRUE (status.has_value()) << "still running after SIGHUP";
        ASSERT_TRUE (WIFEXITED (*status)) << "ended by signal " << WTERMSIG (*status);
        EXPECT_EQ (WEXITSTATUS (*status), 0);
    }

    EXPECT_TRUE (stateFile().existsAsFile());
}
