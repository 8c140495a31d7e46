#pragma once

#include <cstdlib>
#include <string>

#include <stdlib.h>
#include <sys/stat.h>

namespace tqtest
{

/** Makes a fresh folder "<base>/<prefix>-XXXXXX" and points HOME, XDG_CONFIG_HOME,
    XDG_DATA_HOME and TMPDIR into it, its ".config" and "tmp" made, so that nothing the
    process reads or writes is ever a real user's file. Call before anything of the program
    or of JUCE looks up a folder; aborts when the folder cannot be made. */
inline std::string makeIsolatedHome (const std::string& base, const char* prefix)
{
    std::string pattern = base + "/" + prefix + "-XXXXXX";
    const char* dir = ::mkdtemp (pattern.data());

    if (dir == nullptr)
        std::abort();

    const std::string home (dir);
    ::setenv ("HOME", home.c_str(), 1);
    ::setenv ("XDG_CONFIG_HOME", (home + "/.config").c_str(), 1);
    ::setenv ("XDG_DATA_HOME", (home + "/.local/share").c_str(), 1);
    ::setenv ("TMPDIR", (home + "/tmp").c_str(), 1);
    ::mkdir ((home + "/.config").c_str(), 0700);
    ::mkdir ((home + "/tmp").c_str(), 0700);
    return home;
}

} // namespace tqtest
