# Writes the size of the factory sound-set archive that the build has just written into a
# header for the first-run panel, which states it. The header is rewritten only when the
# size changes, so that an unchanged archive rebuilds nothing.
# Usage: cmake -DARCHIVE=<archive> -DHEADER=<header> -P write_archive_size.cmake
file(SIZE "${ARCHIVE}" TQ_ARCHIVE_BYTES)
set(content "#pragma once\n\n// Written by the build (tools/write_archive_size.cmake) from the factory archive.\ninline constexpr long long factoryArchiveBytes = ${TQ_ARCHIVE_BYTES};\n")

if(EXISTS "${HEADER}")
    file(READ "${HEADER}" old)
endif()

if(NOT old STREQUAL content)
    file(WRITE "${HEADER}" "${content}")
endif()
