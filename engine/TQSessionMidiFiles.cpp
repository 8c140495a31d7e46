/*
 * Moves hits between the tracks and standard MIDI files. Import parses the file first and then
 * rewrites each track whose lock flag is off; export collects the chosen tracks' events in one
 * sequence, ends it at the loop and hands it to the writer. Parsing, tempo and writing are left to
 * TQMidiFileTransfer, so what is decided here is which tracks take part and in what order.
 */
#include "TQSessionMidiFiles.h"

#include "TQMidiFileTransfer.h"
#include "TQSession.h"
#include "TQTrack.h"

//==============================================================================
void TQSessionMidiFiles::importFile (TQTrackHost& manager, const juce::File& file)
{
    const auto working = TQMidiFileTransfer::readFile (file, manager.getMidiImportNotes());

    if (! working.has_value())
        return;

    for (int t = 0; t < TQSession::numTracks; ++t)
    {
        auto& track = *manager.getTrack (t);

        if (track.getSettings().isTrackLocked())
            continue;

        // setStep does not touch a step's join fields, so the old joins and step locks have to go
        // here, before the hits are put in.
        track.reset();

        for (std::uint8_t i = 0; i < TQTrackBase::numSteps; ++i)
        {
            track.setStep (i, (*working)[(size_t) t][i]);

            // The fixed note goes on after setStep because it replaces the pitch read from the
            // file.
            const auto pitch = track.getDice().getFixedValue (TQSequencerMode::pitch);

            if (manager.getLockMidiOutputNotes() && pitch >= 0 && pitch <= 127)
                track.setStepPitch (i, (std::uint8_t) pitch);
        }
    }
}

//==============================================================================
bool TQSessionMidiFiles::buildSequence (TQTrackHost& manager, std::uint8_t trackIndex, juce::MidiMessageSequence& out)
{
    if (trackIndex > TQSession::numTracks)
        return false;

    if (! TQMidiFileTransfer::startSequence (manager.getPlayhead().getTempo(), out))
        return false;

    // The file lasts as long as the longest loop of its tracks, as the audio export does.
    int loopTicks = 0;

    // Index 0 stands for all unmuted tracks and higher numbers count from 1, so 3 exports getTrack
    // (2), even if it is muted.
    if (trackIndex > 0)
    {
        loopTicks = manager.getTrack (trackIndex - 1)->createMidiSequence (out);
    }
    else
    {
        for (int t = 0; t < TQSession::numTracks; ++t)
        {
            auto& track = *manager.getTrack (t);

            if (track.getSettings().isMuted())
                continue;

            juce::MidiMessageSequence trackSequence;
            loopTicks = juce::jmax (loopTicks, track.createMidiSequence (trackSequence));
            out.addSequence (trackSequence, 0.0);
            out.sort();
            out.updateMatchedPairs();
        }
    }

    TQMidiFileTransfer::endAtLoop (out, loopTicks);
    return true;
}

bool TQSessionMidiFiles::exportFile (TQTrackHost& manager, const juce::File& file, std::uint8_t trackIndex)
{
    if (file == juce::File() || file.isDirectory())
        return false;

    juce::MidiMessageSequence sequence;

    // Each track's pattern is copied whole under its own lock (between two of its blocks);
    // the sequence and the file, which allocate, are made after.
    if (! buildSequence (manager, trackIndex, sequence))
        return false;

    return TQMidiFileTransfer::writeFile (file, sequence, trackIndex == 0 ? 1 : 0);
}
