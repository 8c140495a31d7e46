#pragma once

#include <juce_core/juce_core.h>

/** Compares what two files hold, reading both through the bounded regular-file reader: a
    FIFO or a device in either place, or a file past the bound, never counts as equal. */
class TQFileContents
{
public:
    /** True when both are regular files of one size, at most maxBytes, holding the same bytes. */
    static bool haveSameBytes (const juce::File& a, const juce::File& b, juce::int64 maxBytes);
};
