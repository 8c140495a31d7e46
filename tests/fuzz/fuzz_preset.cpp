// Loads arbitrary bytes as a preset file: whole into the tracks (the first byte picks how
// much of it a load applies), and one track of it as a roll takes it.

#include "TQFuzzRig.h"
#include "TQTrack.h"
#include "TQTrackRoll.h"
#include "TQTrackTestAccess.h"

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;

    auto& rig = tqfuzz::rig();
    auto& presets = rig.manager().getPresetManager();
    const juce::String key ("UFuzzed");
    const auto file = presets.getPresetFile (key);
    file.getParentDirectory().createDirectory();
    file.replaceWithData (data + 1, size - 1);

    rig.manager().loadPreset (key, (LoadingMode) (data[0] % 4));
    rig.settle();
    rig.renderBlock();

    auto& track = *rig.manager().getTracks()[(size_t) (data[0] >> 2) % 8];
    TQTrackRoll::PreparedPreset prepared;
    prepared.stored = TQTrackRoll::readPresetTrack (file, track.getIndex(), true);
    prepared.key = key;
    prepared.presetFile = file;
    prepared.wantPattern = true;
    prepared.wantSample = true;

    {
        const TQRenderLock::ScopedLockType sl (TQTrackTestAccess::lockOf (track));
        track.applyPresetPattern (prepared, 0);
    }

    track.requestPresetSample (prepared);
    rig.settle();
    rig.renderBlock();
    return 0;
}
