#pragma once

#include <cstdint>

/** The kinds of popup message. */
enum class TQPopupType : std::uint8_t
{
    presetSystemFailed = 0,
    packImportFailed = 2,
    presetLoadFailed = 6,
    presetSaveFailed = 7,
    presetExists = 8,
    newerVersion = 10,
    libraryLocationFailed = 11,
    missingSamples = 12,
    factoryDownloadFailed = 17,
    confirmLibraryTransfer = 24,
    libraryTransferProgress = 27
};
