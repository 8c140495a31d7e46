#include "TQFileIdentity.h"

#if JUCE_LINUX || JUCE_BSD || JUCE_MAC
 #include <climits>
 #include <cstdlib>
 #include <dirent.h>
 #include <set>
 #include <sys/stat.h>
 #include <utility>
 #include <vector>
#endif

namespace
{
   #if JUCE_LINUX || JUCE_BSD || JUCE_MAC
    juce::String resolvedPath (const juce::File& existing)
    {
        char buffer[PATH_MAX];

        if (::realpath (existing.getFullPathName().toRawUTF8(), buffer) == nullptr)
            return {};

        return juce::String::fromUTF8 (buffer);
    }

    using Identity = std::pair<dev_t, ino_t>;

    /** The device and inode of every existing level of f's path, f included. */
    std::set<Identity> identitiesAlong (const juce::File& f)
    {
        std::set<Identity> levels;

        for (auto p = f;; p = p.getParentDirectory())
        {
            struct stat info;

            if (::stat (p.getFullPathName().toRawUTF8(), &info) == 0)
                levels.insert ({ info.st_dev, info.st_ino });

            if (p.isRoot() || p.getParentDirectory() == p)
                return levels;
        }
    }

    /** True when the folder or a folder anywhere below it has one of the identities. The
        folders are those really there (links are not followed), each entered once, so that a
        folder mounted again below itself cannot make the walk go round. */
    bool holdsAnyOf (const juce::File& folder, const std::set<Identity>& wanted)
    {
        struct stat info;

        if (::stat (folder.getFullPathName().toRawUTF8(), &info) != 0 || ! S_ISDIR (info.st_mode))
            return false;

        std::set<Identity> entered { { info.st_dev, info.st_ino } };
        std::vector<juce::String> pending { folder.getFullPathName() };

        if (wanted.count ({ info.st_dev, info.st_ino }) != 0)
            return true;

        while (! pending.empty())
        {
            const auto path = pending.back();
            pending.pop_back();

            auto* dir = ::opendir (path.toRawUTF8());

            if (dir == nullptr)
                continue;

            while (auto* entry = ::readdir (dir))
            {
                const juce::String name = juce::String::fromUTF8 (entry->d_name);

                if (name == "." || name == ".." || (entry->d_type != DT_DIR && entry->d_type != DT_UNKNOWN))
                    continue;

                const auto child = path + "/" + name;

                if (::lstat (child.toRawUTF8(), &info) != 0 || ! S_ISDIR (info.st_mode)
                    || ! entered.insert ({ info.st_dev, info.st_ino }).second)
                    continue;

                if (wanted.count ({ info.st_dev, info.st_ino }) != 0)
                {
                    ::closedir (dir);
                    return true;
                }

                pending.push_back (child);
            }

            ::closedir (dir);
        }

        return false;
    }
   #endif
}

juce::File TQFileIdentity::canonical (const juce::File& f)
{
    if (f == juce::File())
        return {};

   #if JUCE_LINUX || JUCE_BSD || JUCE_MAC
    // The nearest part that exists is resolved; what lies below it cannot be a link yet.
    juce::StringArray rest;

    for (auto p = f;; p = p.getParentDirectory())
    {
        if (p.exists())
        {
            const auto resolved = resolvedPath (p);

            if (resolved.isEmpty())
                return f;

            auto result = juce::File (resolved);

            for (int i = rest.size(); --i >= 0;)
                result = result.getChildFile (rest[i]);

            return result;
        }

        if (p.isRoot() || p.getParentDirectory() == p)
            return f;

        rest.add (p.getFileName());
    }
   #else
    return f.getLinkedTarget();
   #endif
}

bool TQFileIdentity::sameFile (const juce::File& a, const juce::File& b)
{
    if (! a.exists() || ! b.exists())
        return false;

   #if JUCE_LINUX || JUCE_BSD || JUCE_MAC
    struct stat sa, sb;

    if (::stat (a.getFullPathName().toRawUTF8(), &sa) == 0 && ::stat (b.getFullPathName().toRawUTF8(), &sb) == 0)
        return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
   #endif

    return canonical (a).getFullPathName() == canonical (b).getFullPathName();
}

bool TQFileIdentity::isSameOrInside (const juce::File& f, const juce::File& folder)
{
    if (f == juce::File() || folder == juce::File())
        return false;

    const auto cf = canonical (f), cfolder = canonical (folder);

    if (cf == cfolder || cf.isAChildOf (cfolder))
        return true;

   #if JUCE_LINUX || JUCE_BSD || JUCE_MAC
    // A bind mount keeps its own path, and one of a folder below the folder leads into it
    // without passing the folder itself: f is inside when one of the existing steps of its
    // path is the folder or any folder below it.
    return holdsAnyOf (folder, identitiesAlong (f));
   #else
    for (auto p = f;; p = p.getParentDirectory())
    {
        if (sameFile (p, folder))
            return true;

        if (p.isRoot() || p.getParentDirectory() == p)
            return false;
    }
   #endif
}
