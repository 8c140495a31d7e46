/*
 * Loads and stores the library root and three path lists as items with ids. Reading takes the
 * whole file into memory, then fills Content in a fixed order, putting each listed path through
 * isUsableAbsolutePath and a check on disk. Writing filters the lists in a similar way before
 * handing them to the document writer.
 */
#include "TQSampleLibraryFile.h"

#include "TQDocumentFile.h"
#include "TQSample.h"
#include "tqkReader.h"
#include "tqkWriter.h"

#include <tuple>

namespace
{
    using PathItem = std::tuple<juce::String>;

    bool isUsableAbsolutePath (const juce::String& path)
    {
        // juce::File would read a leading "~" as the home folder.
        return path.isNotEmpty() && juce::File::isAbsolutePath (path) && ! path.startsWithChar ('~')
            && ! path.containsAnyOf ("\r\n\t");
    }

    std::vector<juce::String> readPaths (tqk::Reader& r, std::uint32_t id, bool folders)
    {
        std::vector<juce::String> paths;

        r.readList<PathItem> (id, [&paths, folders] (size_t, const PathItem& item)
        {
            const auto& path = std::get<0> (item);

            if (! isUsableAbsolutePath (path))
                return;

            const juce::File f (path);

            // The kind must fit the list: a folder among the samples or a file among the
            // directories is dropped without ending the read.
            if (folders ? f.isDirectory() : TQSample::isRegularFile (f))
                paths.push_back (f.getFullPathName());
        });

        return paths;
    }

    // An unset list is written just as an empty one is. Unlike readPaths, this only asks that the
    // path exists, whether as a file or a folder.
    void writePaths (tqk::Writer& w, std::uint32_t id, const std::optional<std::vector<juce::String>>& source)
    {
        std::vector<juce::String> existing;

        if (source)
            for (auto& p : *source)
                if (isUsableAbsolutePath (p) && juce::File (p).exists())
                    existing.push_back (p);

        w.writeList (id, [&existing] (size_t i) { return PathItem (existing[i]); }, existing.size());
    }
}

TQSampleLibraryFile::Content TQSampleLibraryFile::read (const juce::File& file, const juce::File& defaultRoot)
{
    Content content;
    juce::MemoryBlock data;

    if (! readWholeDocumentFile (file, data))
        return content;

    try
    {
        // The stream reads from data without copying it, so data must outlive the reader.
        juce::MemoryInputStream in (data, false);
        tqk::Reader r (in);

        (void) r.read<std::uint8_t> (versionId);

        const auto rootPath = r.readOr<juce::String> (rootId, defaultRoot.getFullPathName());
        const juce::File root = isUsableAbsolutePath (rootPath) ? juce::File (rootPath) : juce::File();
        // A refused path ends up as the default: "~/Samples" and the relative "Samples" become a
        // null file above, and a file-system root is turned down here, so each gives defaultRoot.
        content.root = (root == juce::File() || root.isRoot()) ? defaultRoot : root;

        // Each list is assigned only once readPaths returns: an exception while reading the
        // favourites leaves them and the directories unset, with the root and user samples kept.
        content.userSamples = readPaths (r, userSamplesId, false);
        content.favorites = readPaths (r, favoritesId, false);
        content.directories = readPaths (r, directoriesId, true);
    }
    catch (const std::exception&)
    {
        // What was read before the damage stays.
    }

    return content;
}

bool TQSampleLibraryFile::write (const juce::File& file, const Content& content, const juce::File& defaultRoot)
{
    return writeDocumentFileSafely (file, [&] (tqk::Writer& w)
    {
        w.write (versionId, version);

        if (content.root && content.root->getFullPathName() != defaultRoot.getFullPathName())
            w.write (rootId, content.root->getFullPathName());

        writePaths (w, userSamplesId, content.userSamples);
        writePaths (w, favoritesId, content.favorites);
        writePaths (w, directoriesId, content.directories);
    });
}
