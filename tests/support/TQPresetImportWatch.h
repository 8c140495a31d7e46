#pragma once

#include "TQPresetManager.h"

#include <vector>

namespace tqtest
{

/** What a preset manager tells its listeners of its imports: how many pack imports have
    finished and how each factory download ended. Register it with addListener; it either
    outlives the preset manager or is removed from it first. */
struct PresetImportWatch : TQPresetManager::Listener
{
    void packImportFinished() override              { ++finished; }
    void factoryImportDone (bool installed) override   { results.push_back (installed); }

    int finished = 0;
    std::vector<bool> results;
};

} // namespace tqtest
