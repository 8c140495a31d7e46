#include "TQMidiFileTransfer.h"

#include "TQRegularFileInput.h"

#include "TQSession.h"
#include "TQPatternEditor.h"
#include "TQTrack.h"

#include <cfenv>
#include <cmath>

//==============================================================================
void TQMidiFileTransfer::importFile (TQTrackHost& manager, const juce::File& file)
{
    const auto stream = TQRegularFileInput::open (file, TQRegularFileInput::maxMidiFileBytes);

    if (stream == nullptr)
        return;

    juce::MidiFile midi;

    if (! midi.readFrom (*stream, true))
        return;

    const auto importNotes = manager.getMidiImportNotes();

    std::array<TQTrackBase::Pattern, TQSession::numTracks> working {};

    const auto timeFormat = midi.getTimeFormat();

    // SMPTE timing has no quarter notes; below 4 ticks a quarter a sixteenth has no length.
    if (timeFormat <= 0 || timeFormat / 4 == 0)
        return;

    const float stepLength = (float) (timeFormat / 4);

    for (int t = 0; t < midi.getNumTracks(); ++t)
    {
        const auto* sequence = midi.getTrack (t);

        for (int e = 0; e < sequence->getNumEvents(); ++e)
        {
            const auto& message = sequence->getEventPointer (e)->message;

            if (! message.isNoteOn (false))
                continue;

            for (size_t track = 0; track < importNotes.size(); ++track)
            {
                if (message.getNoteNumber() != importNotes[track] || sequence->getIndexOfMatchingKeyUp (e) == -1)
                    continue;

                const auto step = (int) std::floor ((float) message.getTimeStamp() / stepLength);

                if (step >= 0 && step < TQTrackBase::numSteps)
                {
                    working[track][(size_t) step].active = true;
                    working[track][(size_t) step].volume = message.getVelocity();
                }

                break;
            }
        }
    }

    for (int t = 0; t < TQSession::numTracks; ++t)
    {
        auto& track = *manager.getTrack (t);

        if (track.getSettings().isTrackLocked())
            continue;

        TQPatternEditor::reset (track);

        for (std::uint8_t i = 0; i < TQTrackBase::numSteps; ++i)
        {
            track.setStep (i, working[(size_t) t][i]);

            const auto pitch = track.dice.fixedValues[TQDice::laneIndex (TQSequencerMode::pitch)].load();

            if (manager.getLockMidiOutputNotes() && pitch >= 0 && pitch <= 127)
                track.setStepPitch (i, (std::uint8_t) pitch);
        }
    }
}

//==============================================================================
void TQMidiFileTransfer::createTrackSequence (TQTrack& track, juce::MidiMessageSequence& sequence)
{
    // Read before the track lock.
    const int channel = juce::jlimit (0, 15, track.manager->getMidiOutputChannel (track.getIndex() % 8) - 1);

    // The pattern and its range copied under the track lock; the sequence, which allocates,
    // is built after it.
    TQTrackBase::Pattern steps;
    TQTrackRange range;

    {
        const TQRenderLock::ScopedLockType sl (track.lock);
        steps = track.getSteps();
        range = track.getRange();
    }

    auto& playhead = *track.playhead;
    const auto q = (int) juce::jlimit<TQNoteLength> (0, TQPlayhead::numNoteLengths - 1, track.getSettings().getQuantization());
    const double cell = TQStepClock::cellTicks (q);
    const double swing = track.getSettings().getSwingRatio();
    const double tempo = playhead.tempo.load();

    const int midiChannel = channel + 1;

    // A delay in milliseconds as ticks at the playhead's tempo.
    double e = track.getSettings().getDelay() * (double) ticksPerQuarter * tempo / 60000.0;

    const int start = range.start, end = range.end;
    const double cellSamples = playhead.getCellLength (q);

    for (int d = start; d <= end;)
    {
        const auto& step = steps[(size_t) d];

        // A join end before its own step would send the walk back: such a step stands alone.
        const int h = juce::jlimit (d, TQTrackBase::numSteps - 1, (int) step.joinEnd);
        const int l = h - d + 1;
        const bool second = (h % 2) != (start % 2);
        const double group = TQStepClock::partsLength (l, second, swing, cell);

        if (! step.active)
        {
            e += group;
        }
        else
        {
            const int repeats = TQTrackBase::densityHits[(size_t) juce::jmin<int> (step.density, 5)];
            const double g = group / repeats;
            // The grace note has to end before the main note ends, and after it began.
            const double f = TQStepClock::flamPoint (l * 0.5 * cell * TQStepClock::flamShare (step.flam, playhead.sampleRate, cellSamples),
                                                     g, 1.0);

            const auto note = step.pitch & 0x7f;
            const auto full = (std::uint8_t) juce::jmin<int> (step.volume, 127);
            const auto velocity = (std::uint8_t) juce::jmin<int> (f > 0.0 ? step.volume / 2 : step.volume, 127);

            for (int r = 0; r < repeats; ++r)
            {
                sequence.addEvent (juce::MidiMessage::noteOn (midiChannel, note, velocity), e);

                if (f > 0.0)
                {
                    sequence.addEvent (juce::MidiMessage::noteOff (midiChannel, note, (std::uint8_t) 0), e + f - 1.0);
                    sequence.addEvent (juce::MidiMessage::noteOn (midiChannel, note, full), e + f);
                }

                e += g;
                sequence.addEvent (juce::MidiMessage::noteOff (midiChannel, note, (std::uint8_t) 0), e - 1.0);
            }
        }

        d = h + 1;
    }
}

bool TQMidiFileTransfer::buildSequence (TQTrackHost& manager, std::uint8_t trackIndex, juce::MidiMessageSequence& out)
{
    const double tempo = manager.getPlayhead().tempo.load();

    if (! TQPlayhead::isValidTempo (tempo) || trackIndex > TQSession::numTracks)
        return false;

    // Rounded to the nearest, halves to even.
    const auto previousRounding = std::fegetround();
    std::fesetround (FE_TONEAREST);
    const auto microseconds = (int) juce::jlimit (1.0, (double) 0xffffff, std::nearbyint (60000000.0 / tempo));
    std::fesetround (previousRounding);

    out.clear();
    out.addEvent (juce::MidiMessage::tempoMetaEvent (microseconds), 0.0);

    if (trackIndex > 0)
    {
        createTrackSequence (*manager.getTrack (trackIndex - 1), out);
        return true;
    }

    for (int t = 0; t < TQSession::numTracks; ++t)
    {
        auto& track = *manager.getTrack (t);

        if (track.getSettings().isMuted())
            continue;

        juce::MidiMessageSequence trackSequence;
        createTrackSequence (track, trackSequence);
        out.addSequence (trackSequence, 0.0);
        out.sort();
        out.updateMatchedPairs();
    }

    return true;
}

bool TQMidiFileTransfer::exportFile (TQTrackHost& manager, const juce::File& file, std::uint8_t trackIndex)
{
    if (file == juce::File() || file.isDirectory())
        return false;

    juce::MidiMessageSequence sequence;

    // Each track's pattern is copied whole under its own lock (between two of its blocks);
    // the sequence and the file, which allocate, are made after.
    if (! buildSequence (manager, trackIndex, sequence))
        return false;

    juce::MidiFile midi;
    midi.setTicksPerQuarterNote (ticksPerQuarter);
    midi.addTrack (sequence);

    juce::TemporaryFile temporary (file);

    {
        juce::FileOutputStream out (temporary.getFile(), 32768);

        if (! out.openedOk())
            return false;

        if (! midi.writeTo (out, trackIndex == 0 ? 1 : 0))
            return false;

        out.flush();

        if (out.getStatus().failed())
            return false;
    }

    return temporary.overwriteTargetFileWithTemporary();
}
