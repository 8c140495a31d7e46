#pragma once

#include <memory>

/** Who works below the sample library root: the jobs that write or read there (pack imports
    and exports, the factory download) and a move of the root, which never overlap. An
    import that ran during a move would put its samples under the old root, where its presets
    no longer look. Process-wide, as the root is: every instance's jobs count.

    Each side holds a token for as long as it works; the token's end releases its claim, on
    whatever thread it goes. */
class TQLibraryUse
{
public:
    using Token = std::shared_ptr<const void>;

    /** A claim for a job; null while a move runs. */
    static Token beginJob();

    /** A claim for a move; null while a job or another move runs. */
    static Token beginMove();

    /** True while any job holds a claim. */
    static bool isJobRunning();
};
