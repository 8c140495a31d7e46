#pragma once

/** True in the VST3 and AAX plug-ins, false in the standalone program. */
bool isRunningAsPlugin();
