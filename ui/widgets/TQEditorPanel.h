#pragma once

#include <cstdint>

/** The lower panel that the editor shows. */
enum class TQEditorPanel : std::uint8_t
{
    none = 0,
    volumeMixer = 1,
    sampleEditor = 2
};
