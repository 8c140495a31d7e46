/*
 * Turns a MIDI file's hits into step patterns, and patterns back into a MIDI file, with no state
 * kept between calls. Reading places the matching notes on a grid of sixteenths. An export passes
 * one sequence along: startSequence empties it and sets the tempo, so it has to come first;
 * createTrackSequence adds a track's notes and gives back the loop length; endAtLoop folds and
 * closes the result, so it belongs after the last track; writeFile saves it.
 */
#include "TQMidiFileTransfer.h"

#include "TQRegularFileInput.h"

#include <cfenv>
#include <cmath>

//==============================================================================
std::optional<TQMidiFileTransfer::Patterns> TQMidiFileTransfer::readFile (const juce::File& file, const ImportNotes& importNotes)
{
    const auto stream = TQRegularFileInput::open (file, TQRegularFileInput::maxMidiFileBytes);

    if (stream == nullptr)
        return std::nullopt;

    juce::MidiFile midi;

    // With true, note-ons are paired with their note-offs, which the key-up lookup below relies
    // on.
    if (! midi.readFrom (*stream, true))
        return std::nullopt;

    Patterns working {};

    const auto timeFormat = midi.getTimeFormat();

    // SMPTE timing has no quarter notes; below 4 ticks a quarter a sixteenth has no length.
    if (timeFormat <= 0 || timeFormat / 4 == 0)
        return std::nullopt;

    const float stepLength = (float) (timeFormat / 4);

    for (int t = 0; t < midi.getNumTracks(); ++t)
    {
        const auto* sequence = midi.getTrack (t);

        for (int e = 0; e < sequence->getNumEvents(); ++e)
        {
            const auto& message = sequence->getEventPointer (e)->message;

            // With false, a note-on of velocity 0 counts as a note-off and sets no step.
            if (! message.isNoteOn (false))
                continue;

            for (size_t track = 0; track < importNotes.size(); ++track)
            {
                // A note without a key-up is ignored. When tracks share an import note, the first
                // of them takes the hit.
                if (message.getNoteNumber() != importNotes[track] || sequence->getIndexOfMatchingKeyUp (e) == -1)
                    continue;

                // At 96 ticks a quarter a step is 24 ticks, so a hit at tick 50 lands on step 2:
                // late hits move back to their step's start.
                const auto step = (int) std::floor ((float) message.getTimeStamp() / stepLength);

                if (step >= 0 && step < TQTrackBase::numSteps)
                {
                    // Hits of all the file's tracks share the grid; a later one on the same step
                    // replaces the volume.
                    working[track][(size_t) step].active = true;
                    working[track][(size_t) step].volume = message.getVelocity();
                }

                break;
            }
        }
    }

    return working;
}

//==============================================================================
int TQMidiFileTransfer::createTrackSequence (const TQTrackBase::Pattern& steps, const TQTrackRange& range,
                                              const TQTrackSettings& settings, const TQPlayhead& playhead,
                                              int midiChannel, juce::MidiMessageSequence& sequence)
{
    const auto q = (int) juce::jlimit<TQNoteLength> (0, TQPlayhead::numNoteLengths - 1, settings.getQuantization());
    const double cell = TQStepClock::cellTicks (q);
    const double swing = settings.getSwingRatio();
    const double tempo = playhead.getTempo();

    // A delay in milliseconds as ticks at the playhead's tempo.
    double e = settings.getDelay() * (double) ticksPerQuarter * tempo / 60000.0;

    const int start = range.start, end = range.end;
    const double cellSamples = playhead.getCellLength (q);

    for (int d = start; d <= end;)
    {
        const auto& step = steps[(size_t) d];

        // A join end before its own step would send the walk back: such a step stands alone.
        const int h = juce::jlimit (d, TQTrackBase::numSteps - 1, (int) step.joinEnd);
        const int l = h - d + 1;
        // Parity is counted from the range's start, so swing follows the played range and not the
        // pattern's first step.
        const bool second = (h % 2) != (start % 2);
        const double group = TQStepClock::partsLength (l, second, swing, cell);

        if (! step.active)
        {
            e += group;
        }
        else
        {
            // The cap at 5 keeps the index inside the table for larger densities.
            const int repeats = TQTrackBase::densityHits[(size_t) juce::jmin<int> (step.density, 5)];
            const double g = group / repeats;
            // The grace note has to end before the main note ends, and after it began.
            const double f = TQStepClock::flamPoint (l * 0.5 * cell * TQStepClock::flamShare (step.flam, playhead.getSampleRate(), cellSamples),
                                                     g, 1.0);

            const auto note = step.pitch & 0x7f;
            const auto full = (std::uint8_t) juce::jmin<int> (step.volume, 127);
            // With a flam the first note is the grace note at half volume: a volume of 100 gives
            // 50, then 100 at e + f.
            const auto velocity = (std::uint8_t) juce::jmin<int> (f > 0.0 ? step.volume / 2 : step.volume, 127);

            for (int r = 0; r < repeats; ++r)
            {
                sequence.addEvent (juce::MidiMessage::noteOn (midiChannel, note, velocity), e);

                if (f > 0.0)
                {
                    // Ends a tick before the main note, as both have the same pitch and a later
                    // note-off would cut it.
                    sequence.addEvent (juce::MidiMessage::noteOff (midiChannel, note, (std::uint8_t) 0), e + f - 1.0);
                    sequence.addEvent (juce::MidiMessage::noteOn (midiChannel, note, full), e + f);
                }

                e += g;
                // Closes the main note, or the only one. A group of 480 ticks with 3 repeats
                // starts notes 160 apart, each ending a tick before the next.
                sequence.addEvent (juce::MidiMessage::noteOff (midiChannel, note, (std::uint8_t) 0), e - 1.0);
            }
        }

        // Skips the steps the join has covered; h is never below d, so the walk always advances.
        d = h + 1;
    }

    // Two steps to a cell: a whole number of ticks for every note length.
    return juce::jmax (0, end - start + 1) * juce::roundToInt (cell / 2.0);
}

void TQMidiFileTransfer::endAtLoop (juce::MidiMessageSequence& sequence, int loopTicks)
{
    // Compared as the file's writer rounds the times.
    auto tickOf = [] (const juce::MidiMessageSequence::MidiEventHolder& e) { return juce::roundToInt (e.message.getTimeStamp()); };

    if (loopTicks > 0)
    {
        // The pairs let a note-off move together with its note-on below.
        sequence.updateMatchedPairs();
        bool moved = false;

        for (int i = 0; i < sequence.getNumEvents(); ++i)
        {
            auto& on = *sequence.getEventPointer (i);

            if (! on.message.isNoteOn())
                continue;

            if (const int tick = tickOf (on); tick >= loopTicks)
            {
                // Whole loops are taken off: with a loop of 3840, tick 8000 goes back by 7680 to
                // 320.
                const double back = (double) (tick / loopTicks) * loopTicks;
                on.message.setTimeStamp (on.message.getTimeStamp() - back);

                if (on.noteOffObject != nullptr)
                    on.noteOffObject->message.setTimeStamp (on.noteOffObject->message.getTimeStamp() - back);

                moved = true;
            }
        }

        for (int i = 0; i < sequence.getNumEvents(); ++i)
        {
            auto& e = *sequence.getEventPointer (i);

            // Runs after the wrap, so it cuts note ends and not late starts: with a loop of 3840,
            // a note from 3800 to 4100 now ends at 3840.
            if (! e.message.isEndOfTrackMetaEvent() && tickOf (e) > loopTicks)
            {
                e.message.setTimeStamp ((double) loopTicks);
                moved = true;
            }
        }

        if (moved)
        {
            // Changing a time stamp does not move the event in the list, so order and pairs are
            // rebuilt.
            sequence.sort();
            sequence.updateMatchedPairs();
        }
    }

    // Backwards, because a deletion shifts the events behind it; old end markers go so that just
    // one remains.
    for (int i = sequence.getNumEvents(); --i >= 0;)
        if (sequence.getEventPointer (i)->message.isEndOfTrackMetaEvent())
            sequence.deleteEvent (i, false);

    // After every event at its time.
    sequence.addEvent (juce::MidiMessage::endOfTrack(), (double) juce::jmax (0, loopTicks));
}

bool TQMidiFileTransfer::startSequence (double tempo, juce::MidiMessageSequence& out)
{
    // Checked before the clear: a refused tempo leaves the sequence as it was.
    if (! TQPlayhead::isValidTempo (tempo))
        return false;

    // Rounded to the nearest, halves to even.
    const auto previousRounding = std::fegetround();
    // nearbyint follows the thread's current rounding mode, which is put back afterwards for the
    // caller.
    std::fesetround (FE_TONEAREST);
    // Microseconds per quarter: 120 bpm gives 500000. The upper limit is the largest value the
    // event's three bytes hold.
    const auto microseconds = (int) juce::jlimit (1.0, (double) 0xffffff, std::nearbyint (60000000.0 / tempo));
    std::fesetround (previousRounding);

    out.clear();
    out.addEvent (juce::MidiMessage::tempoMetaEvent (microseconds), 0.0);

    return true;
}

bool TQMidiFileTransfer::writeFile (const juce::File& file, const juce::MidiMessageSequence& sequence, int format)
{
    juce::MidiFile midi;
    midi.setTicksPerQuarterNote (ticksPerQuarter);
    midi.addTrack (sequence);

    // Deletes its file on every early return, leaving the target alone.
    juce::TemporaryFile temporary (file);

    {
        juce::FileOutputStream out (temporary.getFile(), 32768);

        if (! out.openedOk())
            return false;

        if (! midi.writeTo (out, format))
            return false;

        // Pushes out buffered bytes first, so that a late write failure shows in the status.
        out.flush();

        if (out.getStatus().failed())
            return false;
    }

    // The stream has been closed by the end of its scope, before its file is moved over the
    // target.
    return temporary.overwriteTargetFileWithTemporary();
}
