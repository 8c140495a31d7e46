/*
 * Reads, unpacks and writes zip archives with minizip, routing its file access through callbacks
 * onto JUCE streams. Opening a reader indexes the central directory once. Entry streams then jump
 * to an indexed position and inflate on demand, and the reader's size and ratio limits are tested
 * before the first byte and again after each read. The reader and its one active stream point at
 * each other, so whichever goes first has to cut the link through detach(). Writing is queued:
 * entries hold factories that run one after another when the archive is written, and a failure in
 * any of them fails the whole archive.
 */
#include "tqkZip.h"

#include "TQRegularFileInput.h"
#include "tqkTypedProperties.h"

#include <minizip/unzip.h>
#include <minizip/zip.h>

namespace tqk
{

namespace
{
    constexpr int copyBufferSize = 16384;
    // Bit 11 of a zip entry's general purpose flags declares its name to be UTF-8, which matches
    // the toRawUTF8() names given to minizip.
    constexpr uLong utf8NameFlag = 1u << 11;
    constexpr ZPOS64_T centralHeaderSize = 46;   // fixed part of a central directory header

    /** minizip's 64-bit I/O table over one set of static callbacks. */
    template <typename CallbackSet>
    zlib_filefunc64_def makeFileFunctions (void* opaque)
    {
        // minizip passes opaque as the first argument of each callback, so a CallbackSet needs
        // only static functions and keeps its state behind that pointer.
        zlib_filefunc64_def functions {};
        functions.zopen64_file = CallbackSet::open;
        functions.zread_file = CallbackSet::read;
        functions.zwrite_file = CallbackSet::write;
        functions.ztell64_file = CallbackSet::tell;
        functions.zseek64_file = CallbackSet::seek;
        functions.zclose_file = CallbackSet::close;
        functions.zerror_file = CallbackSet::error;
        functions.opaque = opaque;
        return functions;
    }

    // Takes the DOS fields as local time, as msToZipTime writes them. A zero date gives 0, which
    // extractEntry reads as "leave the file times alone".
    juce::int64 dosTimeToMs (uLong dosDate, const tm_unz& t)
    {
        if (dosDate == 0)
            return 0;

        return juce::Time ((int) t.tm_year, (int) t.tm_mon, (int) t.tm_mday,
                           (int) t.tm_hour, (int) t.tm_min, (int) t.tm_sec, 0, true).toMilliseconds();
    }

    tm_zip msToZipTime (juce::int64 ms)
    {
        tm_zip z {};

        if (ms <= 0)
        {
            // Encodes as the DOS date 0, which readers take as "no time".
            z.tm_year = 1980;
            z.tm_mon = (uInt) -1;
            return z;
        }

        juce::Time t (ms);
        // The DOS year field has 7 bits counted from 1980, so 1980 + 127 = 2107 is the last year.
        // Only the year is clamped: 3 June 1975 is stored as 3 June 1980.
        z.tm_year = (uInt) juce::jlimit (1980, 2107, t.getYear());
        z.tm_mon = (uInt) t.getMonth();
        z.tm_mday = (uInt) t.getDayOfMonth();
        z.tm_hour = (uInt) t.getHours();
        z.tm_min = (uInt) t.getMinutes();
        z.tm_sec = (uInt) t.getSeconds();
        return z;
    }

    juce::String normaliseSeparators (const juce::String& path)
    {
        return path.replaceCharacter ('\\', '/');
    }

    // Folds only A to Z, so accented letters must match exactly. The zero terminator takes part in
    // the comparison: "ab" against "abc" differs at 0 and 'c', and equal strings stop when both
    // reach 0.
    bool equalsIgnoringAsciiCase (const juce::String& a, const juce::String& b)
    {
        auto pa = a.getCharPointer();
        auto pb = b.getCharPointer();

        for (;;)
        {
            auto ca = pa.getAndAdvance();
            auto cb = pb.getAndAdvance();

            if (ca >= 'A' && ca <= 'Z') ca += 'a' - 'A';
            if (cb >= 'A' && cb <= 'Z') cb += 'a' - 'A';

            if (ca != cb)
                return false;

            if (ca == 0)
                return true;
        }
    }
}

//==============================================================================
struct ZipReader::Callbacks
{
    static juce::InputStream& in (voidpf opaque) { return *static_cast<ZipReader*> (opaque)->source; }

    // minizip takes a null handle as a failed open, so the opaque pointer doubles as the handle.
    // The source is already open and the path is ignored.
    static voidpf ZCALLBACK open (voidpf opaque, const void*, int) { return opaque; }

    // Loops because a stream may deliver less than asked before its end. A result below size tells
    // minizip that the data ran out.
    static uLong ZCALLBACK read (voidpf opaque, voidpf, void* buffer, uLong size)
    {
        auto& s = in (opaque);
        uLong done = 0;

        while (done < size)
        {
            // InputStream::read takes an int count, so large requests are split. With full reads,
            // 3,000,000,000 bytes go as 1,879,048,192 and then 1,120,951,808.
            auto piece = (int) std::min<uLong> (size - done, 1879048192u);
            auto got = s.read (static_cast<char*> (buffer) + done, piece);

            if (got <= 0)
                break;

            done += (uLong) got;
        }

        return done;
    }

    static uLong ZCALLBACK write (voidpf, voidpf, const void*, uLong) { return 0; }
    static ZPOS64_T ZCALLBACK tell (voidpf opaque, voidpf) { return (ZPOS64_T) std::max<juce::int64> (0, in (opaque).getPosition()); }

    static long ZCALLBACK seek (voidpf opaque, voidpf, ZPOS64_T offset, int origin)
    {
        auto& s = in (opaque);
        juce::int64 base = 0;

        if (origin == ZLIB_FILEFUNC_SEEK_CUR)      base = s.getPosition();
        else if (origin == ZLIB_FILEFUNC_SEEK_END) base = s.getTotalLength();
        else if (origin != ZLIB_FILEFUNC_SEEK_SET) return -1;

        // A stream of unknown length reports a negative total, so seeking from its end is refused
        // here. The second test keeps base + offset from overflowing the signed 64-bit position.
        if (base < 0 || offset > (ZPOS64_T) std::numeric_limits<juce::int64>::max() - (ZPOS64_T) base)
            return -1;

        auto target = base + (juce::int64) offset;
        auto total = s.getTotalLength();

        // Refuses positions past the end instead of relying on setPosition, which may clamp. With
        // base 100, offset 50 and a total of 120, the target 150 fails.
        if (total >= 0 && target > total)
            return -1;

        return s.setPosition (target) ? 0 : -1;
    }

    // Leaves the source open, since the reader owns it and not minizip.
    static int ZCALLBACK close (voidpf, voidpf) { return 0; }
    static int ZCALLBACK error (voidpf, voidpf) { return 0; }
};

ZipReader::ZipReader (std::unique_ptr<juce::InputStream> s) : source (std::move (s)) {}

ZipReader::~ZipReader()
{
    // A stream may outlive its reader. Detaching clears its back pointer and closes the current
    // entry, which has to happen while the archive handle is still valid.
    if (activeStream != nullptr)
        activeStream->detach();

    if (archive != nullptr)
        unzClose (archive);
}

std::unique_ptr<ZipReader> ZipReader::open (std::unique_ptr<juce::InputStream> s)
{
    if (s == nullptr)
        return nullptr;

    auto reader = std::make_unique<ZipReader> (std::move (s));

    if (! reader->openArchive())
        return nullptr;

    return reader;
}

// Opens the archive and indexes it; calling it again once open just returns true.
bool ZipReader::openArchive()
{
    if (archive != nullptr)
        return true;

    if (source == nullptr)
        return false;

    // The table carries this reader's address for as long as the archive is open, so the object
    // must stay where it is. The callbacks look up source through it on each call.
    auto functions = makeFileFunctions<Callbacks> (this);
    // An unknown length counts as 0. The ratio test for the whole archive then fails as soon as
    // its total passes ratioFreeBytes.
    sourceLength = juce::jmax ((juce::int64) 0, source->getTotalLength());

    archive = unzOpen2_64 (this, &functions);

    if (archive == nullptr)
        return false;

    if (! readCentralDirectory())
    {
        unzClose (archive);
        archive = nullptr;
        entries.clear();
        infos.clear();
        return false;
    }

    return true;
}

bool ZipReader::readCentralDirectory()
{
    unz_global_info64 global {};

    if (unzGetGlobalInfo64 (archive, &global) != UNZ_OK)
        return false;

    // Index exactly the entries that the end record counts; a header that
    // cannot be read before then is damage. Each entry costs at least its
    // header in the source, so a hostile count fails with the directory.
    char nameBuffer[65536];
    // Offset just past the last header read, used after the loop to check that the directory stops
    // there.
    ZPOS64_T end = 0;

    for (ZPOS64_T i = 0; i < global.number_entry; ++i)
    {
        if ((i == 0 ? unzGoToFirstFile (archive) : unzGoToNextFile (archive)) != UNZ_OK)
            return false;

        unz_file_info64 info {};

        if (unzGetCurrentFileInfo64 (archive, &info, nameBuffer, sizeof (nameBuffer) - 1, nullptr, 0, nullptr, 0) != UNZ_OK)
            return false;

        unz64_file_pos filePos {};
        if (unzGetFilePos64 (archive, &filePos) != UNZ_OK)
            return false;

        // Offset and number together let createEntryStream jump straight to the entry without
        // walking the directory again.
        Entry entry { (uint64_t) filePos.pos_in_zip_directory, (uint64_t) filePos.num_of_file };
        // A header takes its fixed part plus three variable fields. At offset 1000 with a 9-byte
        // name and no extra data or comment, the next one would start at 1000 + 46 + 9 = 1055.
        end = filePos.pos_in_zip_directory + centralHeaderSize + info.size_filename + info.size_file_extra + info.size_file_comment;

        // Name lengths are 16-bit in the zip format, so the longest, 65535 bytes, just fits beside
        // a terminator.
        auto nameLength = (size_t) std::min<uLong> (info.size_filename, sizeof (nameBuffer) - 1);
        EntryInfo e;
        e.name = SerializationV2Detail::decodeUtf8 (reinterpret_cast<const uint8_t*> (nameBuffer), nameLength);
        // Sizes are unsigned 64-bit in minizip but signed here. Clamping keeps a huge value from
        // turning negative and slipping under the limits; the running total saturates for the same
        // reason.
        e.uncompressedSize = (juce::int64) std::min<ZPOS64_T> (info.uncompressed_size, (ZPOS64_T) std::numeric_limits<juce::int64>::max());
        e.compressedSize = (juce::int64) std::min<ZPOS64_T> (info.compressed_size, (ZPOS64_T) std::numeric_limits<juce::int64>::max());
        declaredTotal = e.uncompressedSize > std::numeric_limits<juce::int64>::max() - declaredTotal
                          ? std::numeric_limits<juce::int64>::max() : declaredTotal + e.uncompressedSize;
        e.isDirectory = e.name.endsWithChar ('/') || e.name.endsWithChar ('\\');
        e.timeMs = dosTimeToMs (info.dosDate, info.tmu_date);

        entries.push_back (entry);
        infos.push_back (std::move (e));
    }

    // The directory has to end with the counted entries: a further header
    // means that the count was damaged and the archive would open short.
    if (global.number_entry == 0)
        return unzGoToFirstFile (archive) != UNZ_OK;

    unz64_file_pos after { end, global.number_entry };
    return unzGoToFilePos64 (archive, &after) != UNZ_OK;
}

const ZipReader::EntryInfo* ZipReader::getEntry (int index) const noexcept
{
    return juce::isPositiveAndBelow (index, (int) infos.size()) ? &infos[(size_t) index] : nullptr;
}

// Linear search that ignores ASCII case and treats both slashes alike, so "Docs\A.txt" finds
// "docs/a.txt". With duplicate names the first in the directory wins; no match gives -1.
int ZipReader::findEntry (const juce::String& path) const
{
    auto wanted = normaliseSeparators (path);

    for (size_t i = 0; i < infos.size(); ++i)
        if (equalsIgnoringAsciiCase (normaliseSeparators (infos[i].name), wanted))
            return (int) i;

    return -1;
}

// Returns null for a bad index, a directory, an entry over the limits or one that minizip cannot
// open. limitsExceeded tells the limit case apart.
std::unique_ptr<ZipInputStream> ZipReader::createEntryStream (int index)
{
    auto* info = getEntry (index);

    if (info == nullptr || info->isDirectory || archive == nullptr)
        return nullptr;

    // A minizip handle has one current entry at a time, so the previous stream is cut off first.
    // This happens even if the new entry is then refused; an unfinished old stream reads 0 from
    // here on and counts as failed.
    if (activeStream != nullptr)
        activeStream->detach();

    if (! declaredWithinLimits (*info))
    {
        limitsExceeded = true;
        return nullptr;
    }

    unz64_file_pos pos { (ZPOS64_T) entries[(size_t) index].directoryOffset, (ZPOS64_T) entries[(size_t) index].fileNumber };

    if (unzGoToFilePos64 (archive, &pos) != UNZ_OK || unzOpenCurrentFile (archive) != UNZ_OK)
        return nullptr;

    std::unique_ptr<ZipInputStream> stream (new ZipInputStream (*this, index, info->uncompressedSize));
    activeStream = stream.get();

    // read() returns at once for an empty entry and would never reach finish(), so the entry is
    // closed and marked complete here.
    if (info->uncompressedSize == 0)
        stream->finish();

    return stream;
}

namespace
{
    /** True when unpacked is more than ratio times packed, for sizes past the free amount. */
    bool pastRatio (juce::int64 unpacked, juce::int64 packed, double ratio, juce::int64 freeBytes) noexcept
    {
        // With a ratio of 100 and 1,000,000 free bytes, an entry packed into 5,000 bytes may
        // unpack to 600,000 because that is within the free amount, but 2,000,000 exceeds both
        // that and 500,000. A packed size of 0 allows only the free amount.
        return unpacked > freeBytes && (double) unpacked > (double) juce::jmax ((juce::int64) 0, packed) * ratio;
    }
}

// Tests the sizes stated in the directory, before anything is inflated. declaredTotal covers the
// whole archive, so one oversized entry can bar the small ones too.
bool ZipReader::declaredWithinLimits (const EntryInfo& info) const noexcept
{
    return info.uncompressedSize <= limits.maxEntryBytes
        && declaredTotal <= limits.maxTotalBytes
        && ! pastRatio (info.uncompressedSize, info.compressedSize, limits.maxRatio, limits.ratioFreeBytes)
        && ! pastRatio (declaredTotal, sourceLength, limits.maxRatio, limits.ratioFreeBytes);
}

// The same four tests on bytes really inflated. producedTotal grows with each stream of this
// reader, so reading an entry twice counts twice.
bool ZipReader::producedWithinLimits (const EntryInfo& info, juce::int64 entryBytes) const noexcept
{
    return entryBytes <= limits.maxEntryBytes
        && producedTotal <= limits.maxTotalBytes
        && ! pastRatio (entryBytes, info.compressedSize, limits.maxRatio, limits.ratioFreeBytes)
        && ! pastRatio (producedTotal, sourceLength, limits.maxRatio, limits.ratioFreeBytes);
}

// Maps an entry name to a file below folder, or returns an empty File to refuse it. Names are
// refused rather than repaired: "a/../b" fails although it would resolve inside the folder.
juce::File ZipReader::resolveEntryTarget (const juce::File& folder, const juce::String& entryPath)
{
    auto path = normaliseSeparators (entryPath);

    if (path.isEmpty() || path.startsWithChar ('/') || path.startsWithChar ('~'))
        return {};

    // Catches drive prefixes such as "C:", which do not start with a slash and so pass the test
    // above.
    if (path.length() >= 2 && path[1] == ':' && juce::CharacterFunctions::isLetter (path[0]))
        return {};

    for (auto p = path.getCharPointer(); ! p.isEmpty(); ++p)
        if (*p < 0x20 || *p == 0x7f)
            return {};

    // Drops a single trailing slash, so "dir/" becomes "dir". "dir//" still ends in a slash,
    // yields an empty part and is refused below.
    if (path.endsWithChar ('/'))
        path = path.dropLastCharacters (1);

    juce::StringArray parts;
    parts.addTokens (path, "/", {});

    for (auto& part : parts)
        if (part.isEmpty() || part == "." || part == "..")
            return {};

    auto target = folder.getChildFile (parts.joinIntoString ("/"));

    // Checks the finished path as well, whatever getChildFile made of the joined text.
    if (! target.isAChildOf (folder))
        return {};

    return target;
}

// Directory entries resolve to a target but still return false, because createEntryStream gives no
// stream for them.
bool ZipReader::extractEntryInto (int index, const juce::File& folder)
{
    auto* info = getEntry (index);

    if (info == nullptr)
        return false;

    auto target = resolveEntryTarget (folder, info->name);

    if (target == juce::File())
        return false;

    return extractEntry (index, target);
}

bool ZipReader::extractEntry (int index, const juce::File& target)
{
    auto stream = createEntryStream (index);

    if (stream == nullptr || target == juce::File() || target.isDirectory())
        return false;

    if (! target.getParentDirectory().createDirectory())
        return false;

    // Data goes to a temporary file first, so an early return leaves an existing target as it was.
    // The inner scope closes the output before the file is moved into place.
    juce::TemporaryFile temp (target);

    {
        juce::FileOutputStream out (temp.getFile(), copyBufferSize);

        if (! out.openedOk())
            return false;

        juce::HeapBlock<char> buffer (copyBufferSize);

        for (;;)
        {
            auto got = stream->read (buffer.get(), copyBufferSize);

            if (got <= 0)
                break;

            if (! out.write (buffer.get(), (size_t) got))
                return false;
        }

        out.flush();

        // read() returns 0 both at the end and on failure, so leaving the loop proves nothing.
        // Only isComplete() shows that the full size arrived and the CRC matched.
        if (out.getStatus().failed() || ! stream->isComplete())
            return false;
    }

    if (! temp.overwriteTargetFileWithTemporary())
        return false;

    auto timeMs = infos[(size_t) index].timeMs;

    if (timeMs > 0)
    {
        juce::Time t (timeMs);
        target.setCreationTime (t);
        target.setLastModificationTime (t);
        target.setLastAccessTime (t);
    }

    return true;
}

//==============================================================================
ZipInputStream::~ZipInputStream()
{
    detach();
}

// Cuts the link to the reader; a second call changes nothing more. The entry is closed only if
// neither complete nor failed is set, since the paths that set them in read() and finish() have
// already closed it.
void ZipInputStream::detach()
{
    if (reader != nullptr && reader->activeStream == this)
    {
        if (! complete && ! failed)
            unzCloseCurrentFile (reader->archive);

        reader->activeStream = nullptr;
    }

    // An abandoned stream must not pass for a whole one, while a completed stream keeps its
    // result.
    if (! complete)
        failed = true;

    reader = nullptr;
}

// Needs an attached reader with this entry open. The entry is closed whatever the outcome, so
// detach() must not close it again.
void ZipInputStream::finish()
{
    // minizip compares the CRC once the whole entry has been read.
    if (unzCloseCurrentFile (reader->archive) == UNZ_OK)
        complete = true;
    else
        failed = true;
}

// Returns 0 at the end, after a failure, once detached and for an empty request; callers tell
// these apart with isComplete().
int ZipInputStream::read (void* destBuffer, int maxBytesToRead)
{
    if (reader == nullptr || failed || complete || maxBytesToRead <= 0 || position >= size)
        return 0;

    // Never asks beyond the stated size: at position 8 of 10, a request for 4096 bytes becomes 2.
    auto wanted = (unsigned) std::min<juce::int64> (maxBytesToRead, size - position);
    auto got = unzReadCurrentFile (reader->archive, destBuffer, wanted);

    if (got <= 0)
    {
        // The data ended before the stated size, or could not be inflated.
        failed = true;
        unzCloseCurrentFile (reader->archive);
        return 0;
    }

    position += got;
    reader->producedTotal += got;

    // The check follows the inflating, so the destination may already hold the excess bytes.
    // Returning 0 tells the caller not to use them.
    if (! reader->producedWithinLimits (reader->infos[(size_t) index], position))
    {
        reader->limitsExceeded = true;
        failed = true;
        unzCloseCurrentFile (reader->archive);
        return 0;
    }

    // Finishes along with the last bytes instead of on a further call. Those bytes are returned
    // even if the CRC turns out wrong, and only isComplete() reveals that.
    if (position >= size)
        finish();

    return got;
}

//==============================================================================
void ZipWriter::addFile (const juce::File& file, int compressionLevel, const juce::String& pathInArchive)
{
    // The time is taken now, but the file is opened only when the archive is written, so later
    // changes to its content are picked up. A missing file gets time 0.
    auto timeMs = file.existsAsFile() ? file.getLastModificationTime().toMilliseconds() : (juce::int64) 0;

    // Only a regular file is read (a FIFO would block the write, a device never end it); any
    // other fails the archive.
    addEntry ([file] { return TQRegularFileInput::open (file, TQRegularFileInput::maxArchiveBytes); },
              compressionLevel, pathInArchive, timeMs);
}

void ZipWriter::addEntry (StreamFactory factory, int compressionLevel, const juce::String& pathInArchive, juce::int64 timeMs)
{
    entries.push_back ({ std::move (factory), compressionLevel, normaliseSeparators (pathInArchive), timeMs });
}

namespace
{
    struct WriteCallbacks
    {
        static juce::OutputStream& out (voidpf opaque) { return *static_cast<juce::OutputStream*> (opaque); }

        static voidpf ZCALLBACK open (voidpf opaque, const void*, int) { return opaque; }
        static uLong ZCALLBACK read (voidpf, voidpf, void*, uLong) { return 0; }

        // Reports how far the position moved, so minizip sees a short write as a count below size
        // and fails.
        static uLong ZCALLBACK write (voidpf opaque, voidpf, const void* buffer, uLong size)
        {
            auto& o = out (opaque);
            auto before = o.getPosition();
            if (! o.write (buffer, (size_t) size))
                return 0;
            return (uLong) (o.getPosition() - before);
        }

        static ZPOS64_T ZCALLBACK tell (voidpf opaque, voidpf) { return (ZPOS64_T) std::max<juce::int64> (0, out (opaque).getPosition()); }

        // minizip goes back to an entry's local header to fill in its CRC and sizes, so the output
        // has to support seeking. The position is read back to catch a stream that stops
        // elsewhere; seeking from the end is refused.
        static long ZCALLBACK seek (voidpf opaque, voidpf, ZPOS64_T offset, int origin)
        {
            auto& o = out (opaque);
            juce::int64 target = (juce::int64) offset;

            if (origin == ZLIB_FILEFUNC_SEEK_CUR)
                target += o.getPosition();
            else if (origin != ZLIB_FILEFUNC_SEEK_SET)
                return -1;

            return o.setPosition (target) && o.getPosition() == target ? 0 : -1;
        }

        static int ZCALLBACK close (voidpf, voidpf) { return 0; }
        static int ZCALLBACK error (voidpf, voidpf) { return 0; }
    };
}

bool ZipWriter::writeToStream (juce::OutputStream& output, double* progress)
{
    return write (output, [progress] (double v) { if (progress != nullptr) *progress = v; });
}

bool ZipWriter::writeToStream (juce::OutputStream& output, std::atomic<double>& progress)
{
    return write (output, [&progress] (double v) { progress.store (v); });
}

// Runs the factories in the order the entries were added. An empty queue returns false with
// nothing written. After a failed entry the bytes written so far stay in output and the entries
// stay queued.
bool ZipWriter::write (juce::OutputStream& output, const std::function<void (double)>& setProgress)
{
    if (entries.empty())
        return false;

    auto functions = makeFileFunctions<WriteCallbacks> (&output);

    auto zip = zipOpen2_64 (&output, APPEND_STATUS_CREATE, nullptr, &functions);

    if (zip == nullptr)
        return false;

    double value = 0.0;
    setProgress (value);
    // Entries share 0.99 equally, and 1.0 is reported only after the archive is closed. Three
    // entries give 0.33, 0.66, 0.99 and then 1.0.
    const double step = 0.99 / (double) entries.size();
    juce::HeapBlock<char> buffer (copyBufferSize);

    for (auto& entry : entries)
    {
        auto in = entry.factory ? entry.factory() : nullptr;

        if (in == nullptr)
        {
            // zipClose is also what frees the handle, so each failure path has to call it.
            zipClose (zip, nullptr);
            return false;
        }

        auto total = in->getTotalLength();
        zip_fileinfo info {};
        info.tmz_date = msToZipTime (entry.timeMs);
        // The plain format holds 32-bit sizes, with 0xffffffff reserved as the zip64 marker. The
        // choice is made before any data is read, so an unknown length has to take zip64.
        int zip64 = (total < 0 || total >= 0xffffffffLL) ? 1 : 0;

        bool ok = zipOpenNewFileInZip4_64 (zip, entry.path.toRawUTF8(), &info, nullptr, 0, nullptr, 0, nullptr,
                                           0, 0, 0, -MAX_WBITS, DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY,
                                           nullptr, 0, 0, utf8NameFlag, zip64) == ZIP_OK;

        juce::int64 copied = 0;

        // A known length stops the copy at exactly that many bytes, even if the stream has more.
        // An unknown length, shown as a negative total, runs until a read gives nothing.
        while (ok && (total < 0 || copied < total))
        {
            auto want = total < 0 ? copyBufferSize : (int) std::min<juce::int64> (copyBufferSize, total - copied);
            auto got = in->read (buffer.get(), want);

            if (got <= 0)
                break;

            ok = zipWriteInFileInZip (zip, buffer.get(), (unsigned) got) == ZIP_OK;
            copied += got;
        }

        // A stream that gives fewer bytes than it announced is an error.
        if (total >= 0 && copied != total)
            ok = false;

        if (zipCloseFileInZip (zip) != ZIP_OK)
            ok = false;

        // Releases the source before the progress callback and the next factory run, so entries do
        // not hold files open together.
        in.reset();

        if (! ok)
        {
            zipClose (zip, nullptr);
            return false;
        }

        value += step;
        setProgress (value);
    }

    entries.clear();

    if (zipClose (zip, nullptr) != ZIP_OK)
        return false;

    output.flush();
    setProgress (1.0);
    return true;
}

} // namespace tqk
