#pragma once

/** What the factory sound set holds. */
namespace TQFactory
{
/** The factory sound set: for every genre a kit and twelve grooves, and for eighteen of them
    one more. The Factory folder holds these and the preset "Empty"; the first-run check offers
    the download until it does. */
inline constexpr int factoryPresetCount = 889;
inline constexpr int factoryFolderFileCount = factoryPresetCount + 1;
} // namespace TQFactory
