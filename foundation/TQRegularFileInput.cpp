#include "TQRegularFileInput.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
    /** A regular file's descriptor, read up to the length it had when it was opened. */
    class BoundedFileStream final : public juce::InputStream
    {
    public:
        BoundedFileStream (int fdIn, juce::int64 lengthIn) : fd (fdIn), length (lengthIn) {}
        ~BoundedFileStream() override   { ::close (fd); }

        juce::int64 getTotalLength() override   { return length; }
        juce::int64 getPosition() override      { return position; }
        bool isExhausted() override             { return position >= length; }

        bool setPosition (juce::int64 newPosition) override
        {
            newPosition = juce::jlimit ((juce::int64) 0, length, newPosition);

            if (::lseek (fd, (off_t) newPosition, SEEK_SET) < 0)
                return false;

            position = newPosition;
            return true;
        }

        int read (void* dest, int maxBytes) override
        {
            const auto wanted = (size_t) juce::jlimit ((juce::int64) 0, (juce::int64) juce::jmax (0, maxBytes), length - position);

            if (wanted == 0)
                return 0;

            for (;;)
            {
                const auto n = ::read (fd, dest, wanted);

                if (n < 0 && errno == EINTR)
                    continue;

                if (n <= 0)
                    return 0;

                position += n;
                return (int) n;
            }
        }

    private:
        const int fd;
        const juce::int64 length;
        juce::int64 position = 0;
    };
}

bool TQRegularFileInput::isRegularFile (const juce::File& file)
{
    struct stat info {};
    const auto& path = file.getFullPathName();
    return path.isNotEmpty() && ::stat (path.toRawUTF8(), &info) == 0 && S_ISREG (info.st_mode);
}

std::unique_ptr<juce::InputStream> TQRegularFileInput::open (const juce::File& file, juce::int64 maxBytes)
{
    const auto& path = file.getFullPathName();

    if (path.isEmpty())
        return nullptr;

    // Looked at before it is opened: opening a device can already act (a terminal, a tape),
    // and a FIFO would wait for a writer.
    struct stat before {};

    if (::stat (path.toRawUTF8(), &before) != 0 || ! S_ISREG (before.st_mode) || (juce::int64) before.st_size > maxBytes)
        return nullptr;

    // Without blocking and without taking a terminal, in case something else has taken the
    // path's place since: what is opened is checked again. Another regular file there is
    // read (a writer that replaces the file safely moves a new one over it at any moment).
    const int fd = ::open (path.toRawUTF8(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);

    if (fd < 0)
        return nullptr;

    struct stat info {};

    if (::fstat (fd, &info) != 0 || ! S_ISREG (info.st_mode) || (juce::int64) info.st_size > maxBytes)
    {
        ::close (fd);
        return nullptr;
    }

    const int flags = ::fcntl (fd, F_GETFL);

    if (flags >= 0)
        ::fcntl (fd, F_SETFL, flags & ~O_NONBLOCK);

    return std::make_unique<BoundedFileStream> (fd, (juce::int64) info.st_size);
}
