#include "TQAudioFixtures.h"
#include "TQFifo.h"
#include "TQRegularFileInput.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <vector>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

using namespace tqtest;

namespace
{
/** Hears every open of one path (inotify reports it as the open happens, before the call
    returns), so that a test can tell whether a file was opened at all. */
struct OpenWatch
{
    explicit OpenWatch (const juce::File& f)
    {
        fd = ::inotify_init1 (IN_NONBLOCK | IN_CLOEXEC);

        if (fd >= 0)
            watching = ::inotify_add_watch (fd, f.getFullPathName().toRawUTF8(), IN_OPEN) >= 0;
    }

    ~OpenWatch()
    {
        if (fd >= 0)
            ::close (fd);
    }

    /** The opens heard since the last call. */
    int opens()
    {
        int count = 0;
        alignas (inotify_event) char buffer[4096];

        for (;;)
        {
            const auto n = ::read (fd, buffer, sizeof (buffer));

            if (n <= 0)
                return count;

            for (auto* p = buffer; p < buffer + n;)
            {
                const auto* event = reinterpret_cast<const inotify_event*> (p);
                count += (event->mask & IN_OPEN) != 0 ? 1 : 0;
                p += sizeof (inotify_event) + event->len;
            }
        }
    }

    int fd = -1;
    bool watching = false;
};
} // namespace

TEST (RegularFileInput, RefusesAFifoAndDevicesWithoutOpeningThem)
{
    TempFolder folder;
    const Fifo fifo (folder.file ("sample.wav"));
    ASSERT_TRUE (fifo.created);

    const auto plain = folder.file ("plain.wav");
    ASSERT_TRUE (plain.replaceWithText ("0123456789"));

    struct Case { juce::String name; juce::File file; };
    std::vector<Case> refused { { "a FIFO", fifo.file }, { "a folder", folder.folder } };

    // Device nodes of their own (those of /dev/zero, which reads without end, and /dev/tty,
    // which could become this process's terminal), watched where nobody else opens them.
    for (auto* path : { "/dev/zero", "/dev/tty" })
    {
        struct stat info {};
        const auto node = folder.file (juce::File (path).getFileName() + ".wav");

        if (::stat (path, &info) == 0 && ::mknod (node.getFullPathName().toRawUTF8(), S_IFCHR | 0600, info.st_rdev) == 0)
            refused.push_back ({ juce::String ("a device like ") + path, node });
    }

    for (auto& c : refused)
    {
        SCOPED_TRACE (c.name);
        OpenWatch watch (c.file);
        ASSERT_TRUE (watch.watching) << std::strerror (errno);

        EXPECT_EQ (TQRegularFileInput::open (c.file, 1 << 20), nullptr);
        EXPECT_FALSE (TQRegularFileInput::isRegularFile (c.file));
        EXPECT_EQ (watch.opens(), 0);
    }

    // A regular file is opened once and read to its end.
    OpenWatch watch (plain);
    ASSERT_TRUE (watch.watching);
    auto in = TQRegularFileInput::open (plain, 1 << 20);
    ASSERT_NE (in, nullptr);
    EXPECT_EQ (watch.opens(), 1);
    EXPECT_EQ (in->readEntireStreamAsString(), "0123456789");
    EXPECT_EQ (TQRegularFileInput::open (plain, 9), nullptr);

    if (refused.size() < 4)
        GTEST_SKIP() << "device nodes cannot be made here (no CAP_MKNOD): only the FIFO and the folder were tried";
}
