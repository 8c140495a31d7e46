// Reads arbitrary bytes as the sample library file "slibrary.tqx": the parser alone, then a
// sample manager that starts over it, as the program's does.

#include "TQFuzzRig.h"
#include "TQSampleLibraryFile.h"
#include "TQSampleManager.h"

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    auto& rig = tqfuzz::rig();
    auto& manager = rig.manager();
    const auto file = rig.scratchFile ("data/slibrary.tqx", data, size);
    const auto root = TQPaths::instance().getLibraryRoot();

    const auto content = TQSampleLibraryFile::read (file, TQPaths::instance().documentsRoot);

    // The manager makes its folders under the root it reads: only a root inside the isolated
    // home is given to it, so that no input can make a folder anywhere else.
    if (content.root && ! content.root->isAChildOf (rig.home))
        return 0;

    {
        TQSampleManager samples (manager, manager.getFormatManager(), manager.getCallbackLock(), file);
        rig.settle();
    }

    rig.settle();
    TQPaths::instance().setLibraryRoot (root);
    return 0;
}
