#include "TQFileIdentity.h"

#if JUCE_LINUX || JUCE_BSD || JUCE_MAC
 #include <climits>
 #include <cstdlib>
 #include <sys/stat.h>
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

    // A bind mount keeps its own path: ask each existing step up whether it is the folder.
    for (auto p = f;; p = p.getParentDirectory())
    {
        if (sameFile (p, folder))
            return true;

        if (p.isRoot() || p.getParentDirectory() == p)
            return false;
    }
}
