#include "TQDocumentFile.h"

#include "TQRenderLock.h"
#include "tqkWriter.h"

#include <atomic>
#include <cstdio>

#if ! JUCE_WINDOWS
 #include <cerrno>
 #include <fcntl.h>
 #include <sys/stat.h>
 #include <unistd.h>
#endif

bool readWholeDocumentFile (const juce::File& file, juce::MemoryBlock& data, juce::int64 maxBytes)
{
    TQRenderLock::expectNoneHeld ("reading a preset or state file");

   #if JUCE_WINDOWS
    if (! file.existsAsFile())
        return false;

    juce::FileInputStream in (file);

    if (! in.openedOk())
        return false;

    if (in.getTotalLength() > maxBytes)
        return false;

    data.reset();
    in.readIntoMemoryBlock (data, maxBytes);
    return ! in.getStatus().failed();
   #else
    const auto& path = file.getFullPathName();

    if (path.isEmpty())
        return false;

    // One open, one status of the open file and the reads: a folder, a missing file or
    // anything that is not a regular file (a FIFO would block the open) is refused.
    const int fd = ::open (path.toRawUTF8(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);

    if (fd < 0)
        return false;

    struct stat info {};

    if (::fstat (fd, &info) != 0 || ! S_ISREG (info.st_mode) || (juce::int64) info.st_size > maxBytes)
    {
        ::close (fd);
        return false;
    }

    data.reset();
    // One byte more than the file claims shows whether it grew past its size meanwhile; the
    // read never goes past the bound.
    data.setSize ((size_t) juce::jmax<off_t> (0, info.st_size) + 1, false);
    size_t total = 0;
    bool failed = false;

    for (;;)
    {
        if ((juce::int64) total > maxBytes)
        {
            failed = true;
            break;
        }

        if (total == data.getSize())
            data.setSize ((size_t) juce::jmin ((juce::int64) data.getSize() * 2, maxBytes + 1), false);

        const auto n = ::read (fd, static_cast<char*> (data.getData()) + total, data.getSize() - total);

        if (n < 0 && errno == EINTR)
            continue;

        if (n <= 0)
        {
            failed = n < 0;
            break;
        }

        total += (size_t) n;
    }

    ::close (fd);
    data.setSize (total, false);
    return ! failed;
   #endif
}

namespace
{
    /** A hidden sibling of target that this call alone has made, or none when it could not be. */
    juce::File createUniqueTemporarySibling (const juce::File& target)
    {
        static std::atomic<std::uint32_t> counter { 0 };
        const auto folder = target.getParentDirectory();

        for (int attempt = 0; attempt < 100; ++attempt)
        {
           #if JUCE_WINDOWS
            const auto process = (juce::uint32) ::GetCurrentProcessId();
           #else
            const auto process = (juce::uint32) ::getpid();
           #endif
            const auto name = "." + target.getFileName() + "." + juce::String (process) + "-"
                              + juce::String (++counter) + "-" + juce::String::toHexString (juce::Random::getSystemRandom().nextInt())
                              + ".tmp";
            const auto candidate = folder.getChildFile (name);

           #if JUCE_WINDOWS
            if (candidate.exists())
                continue;

            if (candidate.create().wasOk())
                return candidate;
           #else
            const int fd = ::open (candidate.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);

            if (fd >= 0)
            {
                ::close (fd);
                return candidate;
            }

            if (errno != EEXIST)
                return {};
           #endif
        }

        return {};
    }

    bool moveOver (const juce::File& temporary, const juce::File& target)
    {
       #if JUCE_WINDOWS
        return MoveFileExW (temporary.getFullPathName().toWideCharPointer(), target.getFullPathName().toWideCharPointer(),
                            MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
       #else
        return std::rename (temporary.getFullPathName().toRawUTF8(), target.getFullPathName().toRawUTF8()) == 0;
       #endif
    }
}

bool replaceFileSafely (const juce::File& file, const std::function<bool (juce::OutputStream&)>& write)
{
    if (file.isDirectory() || ! file.getParentDirectory().createDirectory())
        return false;

    const auto temporary = createUniqueTemporarySibling (file);

    if (temporary == juce::File())
        return false;

    bool ok = false;

    {
        juce::FileOutputStream out (temporary, 16384);

        if (out.openedOk())
        {
            try
            {
                ok = write (out);
            }
            catch (const std::exception&)
            {
                ok = false;
            }

            out.flush();
            ok = ok && out.getStatus().wasOk();
        }
    }

    if (ok && moveOver (temporary, file))
        return true;

    temporary.deleteFile();
    return false;
}

bool writeDocumentFileSafely (const juce::File& file, const std::function<void (tqk::Writer&)>& writeContent)
{
    return replaceFileSafely (file, [&writeContent] (juce::OutputStream& out)
    {
        tqk::Writer w (out);
        writeContent (w);
        return w.finish();
    });
}
