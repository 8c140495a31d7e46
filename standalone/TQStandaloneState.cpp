/*
 * Converts between the state file, a plain Content value and the live manager. For saving,
 * capture() fills the lock and the notes of a Content and write() serialises it; for loading,
 * read() parses the file into a fresh Content and applyOutputNotes() puts its notes into the
 * tracks. The audio device and the MIDI inputs are only carried as strings here, and the MIDI
 * manager's part passes through the caller's callback in both directions.
 */
#include "TQStandaloneState.h"

#include "TQDocumentFile.h"
#include "TQManager.h"
#include "TQTrack.h"

#include <tuple>

namespace
{
    constexpr auto pitchLane = TQSequencerMode::pitch;

    // Reports trouble by throwing, which read() turns into false. Items read with a default may be
    // absent from the file; a version of 2 or above is refused before anything else is read.
    TQStandaloneState::Content parse (tqk::Reader& reader)
    {
        using S = TQStandaloneState;
        S::Content c;

        if (reader.read<std::uint8_t> (S::versionId) >= 2)
            throw std::runtime_error ("newer state file");

        c.lockMidiOutputNotes = reader.readOr (S::lockMidiOutputNotesId, false);

        if (c.lockMidiOutputNotes)
        {
            size_t count = 0;
            reader.readList<std::tuple<bool, std::uint32_t>> (S::outputNotesId, [&] (size_t i, const auto& item)
            {
                // A damaged file may hold more items than there are tracks; those are skipped.
                if (i < c.outputNotes.size())
                    c.outputNotes[i] = { std::get<0> (item), (std::int32_t) std::get<1> (item) };

                // With ten stored items the first eight fill the array and count ends at 10; only
                // its being above zero matters.
                count = i + 1;
            });

            c.hasOutputNotes = count > 0;
        }

        c.audioDevice = reader.readOr (S::audioDeviceId, juce::String());

        reader.readList<std::tuple<juce::String>> (S::midiInputsId, [&] (size_t, const auto& item)
        {
            c.midiInputs.add (std::get<0> (item));
        });

        return c;
    }
}

bool TQStandaloneState::write (const juce::File& file, const Content& content,
                               const std::function<void (tqk::Writer&)>& midiState)
{
    // An empty folder in the file's place gives way; anything else stays.
    if (file.isDirectory())
        file.deleteFile();

    return writeDocumentFileSafely (file, [&] (tqk::Writer& w)
    {
        w.write (versionId, version);
        w.write (lockMidiOutputNotesId, content.lockMidiOutputNotes);
        w.writeList (outputNotesId, [&content] (size_t i)
        {
            // The note travels as unsigned bits and is cast back by parse(): -1 is stored as
            // 4294967295 and returns as -1.
            const auto& n = content.outputNotes[i];
            return std::make_tuple (n.active, (std::uint32_t) n.note);
        }, content.outputNotes.size());
        w.write (audioDeviceId, content.audioDevice);
        w.writeList (midiInputsId, [&content] (size_t i) { return std::make_tuple (content.midiInputs[(int) i]); },
                     (size_t) content.midiInputs.size());

        if (midiState)
        {
            auto child = w.beginElement (midiManagerId);
            midiState (child);
            child.endElement();
        }
    });
}

bool TQStandaloneState::read (const juce::File& file, Content& content,
                              const std::function<void (tqk::Reader&)>& midiState)
{
    if (file.getSize() > maxFileSize)
        return false;

    juce::MemoryBlock data;

    // The size is checked again on the bytes loaded, as the file may have grown since it was first
    // asked.
    if (! readWholeDocumentFile (file, data) || (juce::int64) data.getSize() > maxFileSize)
        return false;

    try
    {
        juce::MemoryInputStream in (data, false);
        tqk::Reader reader (in);
        auto parsed = parse (reader);
        auto midi = reader.findChild (midiManagerId);

        // Assigned only after parse() and findChild() have returned, so a throw from either leaves
        // the caller's content untouched.
        content = std::move (parsed);

        if (midi && midiState)
            midiState (*midi);

        return true;
    }
    catch (const std::exception&)
    {
        return false;
    }
}

TQStandaloneState::Content TQStandaloneState::capture (TQManager& manager)
{
    Content c;
    c.lockMidiOutputNotes = manager.getLockMidiOutputNotes();
    c.hasOutputNotes = true;

    for (int i = 0; i < numTracks; ++i)
    {
        // A track that does not exist keeps the default entry, inactive with note 60.
        if (auto* track = manager.getTrack (i))
        {
            const auto lane = TQDice::laneIndex (pitchLane);
            c.outputNotes[(size_t) i] = { track->getDice().isFixedValueActive ((TQSequencerMode) lane), track->getDice().getFixedValue ((TQSequencerMode) lane) };
        }
    }

    return c;
}

void TQStandaloneState::applyOutputNotes (const Content& content, TQManager& manager)
{
    manager.setLockMidiOutputNotes (content.lockMidiOutputNotes);

    if (! manager.getLockMidiOutputNotes() || ! content.hasOutputNotes)
        return;

    for (int i = 0; i < numTracks; ++i)
    {
        auto* track = manager.getTrack (i);

        if (track == nullptr)
            continue;

        const auto& n = content.outputNotes[(size_t) i];
        // Tested on the stored value, before the bounding: an active 200 sets the lane's fixed
        // value to 127 but passes false for the steps, while an active 64 sets 64 and passes true.
        const bool isNote = n.note >= 0 && n.note <= 127;

        // The dice leave a locked track and its locked steps as they are.
        track->getDice().setFixedValueActive (pitchLane, n.active, false, true);
        track->getDice().setFixedValueStepper (pitchLane, juce::jlimit (0, 127, (int) n.note), n.active && isNote, true, false);
    }
}
