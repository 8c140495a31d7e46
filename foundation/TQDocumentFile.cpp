#include "TQDocumentFile.h"

#include "TQRegularFileInput.h"
#include "TQRenderLock.h"
#include "tqkWriter.h"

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

bool writeDocumentFileSafely (const juce::File& file, const std::function<void (tqk::Writer&)>& writeContent)
{
    if (file.isDirectory() || ! file.getParentDirectory().createDirectory())
        return false;

    juce::TemporaryFile temp (file, juce::TemporaryFile::useHiddenFile);
    bool ok = false;

    {
        juce::FileOutputStream out (temp.getFile(), 16384);

        if (! out.openedOk())
            return false;

        try
        {
            tqk::Writer w (out);
            writeContent (w);
            ok = w.finish();
        }
        catch (const std::exception&)
        {
            ok = false;
        }

        out.flush();
        ok = ok && out.getStatus().wasOk();
    }

    return ok && temp.overwriteTargetFileWithTemporary();
}
