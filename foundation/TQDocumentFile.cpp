#include "TQDocumentFile.h"

#include "TQRegularFileInput.h"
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

    // A folder, a missing file, anything that is not a regular file (a FIFO would block) and
    // a file over the bound are refused; the file is read as far as its size at the open.
    const auto in = TQRegularFileInput::open (file, maxBytes);

    if (in == nullptr)
        return false;

    const auto length = in->getTotalLength();
    data.reset();
    data.setSize ((size_t) length, false);
    juce::int64 total = 0;

    while (total < length)
    {
        const auto n = in->read (static_cast<char*> (data.getData()) + total,
                                 (int) juce::jmin (length - total, (juce::int64) 1 << 30));

        if (n <= 0)
            break;

        total += n;
    }

    // A file that came short of its size (cut meanwhile, or a read error) is no document.
    data.setSize ((size_t) total, false);
    return total == length;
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
            // A Random of its own: JUCE's shared one is not safe from several threads.
            const auto name = "." + target.getFileName() + "." + juce::String (process) + "-"
                              + juce::String (++counter) + "-" + juce::String::toHexString (juce::Random().nextInt())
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
