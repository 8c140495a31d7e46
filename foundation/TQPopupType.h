#pragma once

#include <cstdint>

/** The kinds of popup message. */
enum class TQPopupType : std::uint8_t
{
    presetSystemFailed = 0,
    packImageFailed = 1,
    packImportFailed = 2,
    packExportFailed = 3,
    packExists = 4,
    presetLoadFailed = 6,
    presetSaveFailed = 7,
    presetExists = 8,
    newerVersion = 10,
    libraryLocationFailed = 11,
    missingSamples = 12,
    packExportMissingSamples = 13,
    factoryDownloadFailed = 17,
    confirmPackRemoval = 21,
    confirmLibraryTransfer = 24,
    confirmFlacExport = 25,
    libraryTransferProgress = 27,
    packExportProgress = 28
};
