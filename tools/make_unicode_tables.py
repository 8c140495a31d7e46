#!/usr/bin/env python3
"""Writes the Unicode tables by which names and searches are filtered, matched and sorted.

Output: foundation/TQUnicodeTables.h, two tables by code point, so that the program never
asks the C library (whose classes and case mappings follow the locale; in the "C" locale of
a program or a plug-in's host they know ASCII only):

- letters: the sorted, disjoint ranges of code points that count as letters or digits of
  any script: the general categories of letters (Lu, Ll, Lt, Lm, Lo), letter numbers (Nl),
  decimal digits (Nd) and the marks that letters carry (Mn, Mc: accents typed as separate
  characters, the vowel signs of Indic scripts). Symbols, punctuation, spaces, controls,
  format characters, surrogates, private use, unassigned code points and the marks that
  draw nothing (variation selectors and the like) are left out.
- lowerCase: the simple lower-case mapping of every code point that has one, as runs of
  code points at a fixed stride that map by one fixed offset ("A" to "Z" is one run of
  stride 1, the alternating capitals of Latin Extended-A runs of stride 2).

Source: the Unicode character database of Python's own unicodedata module; the header
records its version. The result is deterministic for one version.
Usage: python3 tools/make_unicode_tables.py [--out FILE]
"""

import argparse
import os
import sys
import unicodedata

KEPT = {"Lu", "Ll", "Lt", "Lm", "Lo", "Nl", "Nd", "Mn", "Mc"}

# Marks that draw nothing (the default-ignorable ones: the grapheme joiner, the Khmer
# inherent vowels, the Mongolian and the general variation selectors): two names that
# differ only in them would look alike.
INVISIBLE = [(0x034F, 0x034F), (0x17B4, 0x17B5), (0x180B, 0x180D), (0x180F, 0x180F),
             (0xFE00, 0xFE0F), (0xE0100, 0xE01EF)]


def letter_ranges():
    out = []
    start = None

    for c in range(0x110000):
        kept = unicodedata.category(chr(c)) in KEPT and not any(a <= c <= b for a, b in INVISIBLE)

        if kept and start is None:
            start = c
        elif not kept and start is not None:
            out.append((start, c - 1))
            start = None

    if start is not None:
        out.append((start, 0x10FFFF))

    return out


def lower_mapping():
    pairs = []

    for c in range(0x110000):
        if 0xD800 <= c <= 0xDFFF:
            continue

        lower = chr(c).lower()

        # The full mapping of U+0130 is two code points; its simple mapping is the first.
        if lower and lower[0] != chr(c):
            pairs.append((c, ord(lower[0])))

    return pairs


def lower_runs(pairs):
    runs = []   # first, count, stride, offset

    for c, lower in pairs:
        offset = lower - c

        if runs:
            first, count, stride, off = runs[-1]
            last = first + (count - 1) * stride

            if off == offset and count == 1 and c - first in (1, 2):
                runs[-1] = (first, 2, c - first, off)
                continue

            if off == offset and count > 1 and c == last + stride:
                runs[-1] = (first, count + 1, stride, off)
                continue

        runs.append((c, 1, 1, offset))

    return runs


def rows(items, per_row):
    lines = []

    for i in range(0, len(items), per_row):
        lines.append("    " + ", ".join(items[i:i + per_row]) + ",")

    return lines


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser()
    parser.add_argument("--out", default=os.path.join(here, "..", "foundation", "TQUnicodeTables.h"))
    args = parser.parse_args()

    letters = letter_ranges()
    pairs = lower_mapping()
    runs = lower_runs(pairs)

    # Every pair is found again in the runs.
    mapped = {}

    for first, count, stride, offset in runs:
        for k in range(count):
            mapped[first + k * stride] = first + k * stride + offset

    assert mapped == dict(pairs)

    lines = [
        "#pragma once",
        "",
        "// Written by tools/make_unicode_tables.py from the Unicode character database "
        + unicodedata.unidata_version + "; do not edit.",
        "",
        "#include <array>",
        "#include <cstdint>",
        "",
        "namespace TQUnicodeTables",
        "{",
        "struct Range { std::uint32_t first, last; };",
        "",
        "/** The code points that are letters, letter numbers, decimal digits or marks of letters",
        "    (general categories L*, Nl, Nd, Mn, Mc) but for the marks that draw nothing, as",
        "    sorted, disjoint, inclusive ranges. */",
        "inline constexpr std::array<Range, " + str(len(letters)) + "> letters {{",
    ]
    lines += rows(["{ 0x%X, 0x%X }" % r for r in letters], 6)
    lines += [
        "}};",
        "",
        "struct CaseRun { std::uint32_t first; std::uint16_t count, stride; std::int32_t offset; };",
        "",
        "/** The simple lower-case mapping: code point first + k * stride (k below count) maps to",
        "    itself plus offset. Sorted by first; the runs do not interleave. */",
        "inline constexpr std::array<CaseRun, " + str(len(runs)) + "> lowerCase {{",
    ]
    lines += rows(["{ 0x%X, %d, %d, %d }" % r for r in runs], 4)
    lines += ["}};", "} // namespace TQUnicodeTables", ""]

    with open(args.out, "w", encoding="ascii", newline="\n") as f:
        f.write("\n".join(lines))

    print("%d letter ranges, %d lower-case pairs in %d runs, Unicode %s"
          % (len(letters), len(pairs), len(runs), unicodedata.unidata_version), file=sys.stderr)


if __name__ == "__main__":
    main()
