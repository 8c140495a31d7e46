/*
 * Numbers the popup messages from zero without gaps, so that a type can also serve as an index.
 */
#pragma once

#include <cstdint>

/** The kinds of popup message: 0 to 18 errors, 19 to 26 warnings, 27 and 28 progress. */
enum class TQPopupType : std::uint8_t
{
    presetSystemFailed = 0,
    imageLoadFailed = 1,
    packImportFailed = 2,
    packExportFailed = 3,
    packExists = 4,
    packImageFailed = 5,
    presetLoadFailed = 6,
    presetSaveFailed = 7,
    presetExists = 8,
    factoryPresetExists = 9,
    newerVersion = 10,
    libraryLocationFailed = 11,
    missingSamples = 12,
    packExportMissingSamples = 13,
    userSampleImportFailed = 14,
    audioExportFailed = 15,
    customFolderRefused = 16,
    factoryDownloadFailed = 17,
    plainError = 18,
    confirmPresetOverwrite = 19,
    confirmPresetDelete = 20,
    confirmPackRemove = 21,
    confirmFolderRemove = 22,
    confirmExportedLoopsDelete = 23,
    confirmLibraryTransfer = 24,
    confirmFlacConversion = 25,
    plainWarning = 26,
    libraryTransferProgress = 27,
    packExportProgress = 28
};

/* One more than the last value, 28 + 1 = 29. Nothing derives it from the enum, so a type added
   there has to be counted here too. */
inline constexpr int numPopupTypes = 29;
