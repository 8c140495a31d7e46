#pragma once

/** Where this process runs Tactera 4: in a plug-in format (the VST3), as the standalone
    program, or as neither (a host that builds the processor itself, and the tests). Both
    answer from the one wrapper type that the plug-in client or the standalone program sets
    when it starts. */
bool isRunningAsPlugin();
bool isRunningStandalone();
