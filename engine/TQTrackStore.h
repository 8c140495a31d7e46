#pragma once

#include "TQLoadingMode.h"
#include "TQTrackState.h"
#include "tqkReader.h"
#include "tqkWriter.h"

#include <juce_audio_basics/juce_audio_basics.h>

class TQTrack;

/** A live track's stored state: what it writes, how checked stored data is put on the track
    (its sample, then its settings and pattern through the track's setters), the sound that
    a load, a preset or an undo gives it, and its notes as a MIDI sequence. It belongs to its
    track. */
class TQTrackStore
{
public:
    explicit TQTrackStore (TQTrack& owner) noexcept : track (owner) {}

    /** See TQTrack::saveState, loadState, loadSampleFile, applyStoredSample,
        applyStoredSettings, applySound and createMidiSequence. */
    void saveState (tqk::Writer& writer);
    void loadState (tqk::Reader& reader, LoadingMode mode);
    void loadSampleFile (juce::String path);
    void applyStoredSample (const TQTrackState::Data& data, LoadingMode mode);
    void applyStoredSettings (const TQTrackState::Data& data, LoadingMode mode);
    void applySound (const TQTrackState::Sound& sound);
    int createMidiSequence (juce::MidiMessageSequence& sequence);

private:
    TQTrack& track;

    JUCE_DECLARE_NON_COPYABLE (TQTrackStore)
};
