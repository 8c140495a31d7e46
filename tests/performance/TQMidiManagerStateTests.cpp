#include "TQLockHeldElsewhere.h"
#include "TQMessageLoop.h"
#include "TQMidiManager.h"
#include "TQMidiManagerTestAccess.h"
#include "TQMidiOutputSlot.h"
#include "TQProcessor.h"
#include "TQRenderRig.h"
#include "TQRunAs.h"
#include "tqkReader.h"
#include "tqkWriter.h"

#include "tqkRealtimeScope.h"
#include "TQJoiningThread.h"

#include <gtest/gtest.h>

#include <thread>

using namespace tqtest;

namespace
{
/** The children of the MIDI element as one saved document of their own. */
juce::MemoryBlock elementOf (TQMidiManager& midi)
{
    juce::MemoryBlock block;
    juce::MemoryOutputStream out (block, false);
    tqk::Writer w (out);
    midi.saveState (w);
    w.finish();
    return block;
}

void loadElement (TQMidiManager& midi, const juce::MemoryBlock& block)
{
    juce::MemoryInputStream in (block, false);
    tqk::Reader r (in);
    midi.loadState (r);
}

juce::MemoryBlock hostStateOf (TQProcessor& p)
{
    juce::MemoryBlock block;
    p.getStateInformation (block);
    return block;
}

struct Loaded : TQMidiManager::Listener
{
    void midiStateLoaded() override   { ++count; }
    int count = 0;
};
} // namespace

TEST (MidiState, DefaultsAreWrittenAsTheirExactBytes)
{
    TQProcessor p;
    const auto block = elementOf (p.getManager().getMidiManager());
    juce::MemoryInputStream in (block, false);
    tqk::Reader r (in);

    EXPECT_EQ (r.read<std::uint8_t> (0xa7456c25), 0);
    EXPECT_FALSE (r.findElement (0x2af7578a).has_value());   // the standalone program has no host output

    std::vector<std::pair<int, int>> rows;
    r.readList<std::tuple<std::uint8_t, std::uint8_t>> (0xef52c88a, [&] (size_t, const auto& i) { rows.emplace_back (std::get<0> (i), std::get<1> (i)); });
    EXPECT_EQ (rows, (std::vector<std::pair<int, int>> { { 0, 3 }, { 0, 4 }, { 0, 5 }, { 0, 6 } }));
    EXPECT_EQ (r.findElement (0xef52c88a)->length, 8u);

    std::vector<std::pair<juce::String, int>> outputs;
    r.readList<std::tuple<juce::String, std::uint8_t>> (0x38c1af05, [&] (size_t, const auto& i) { outputs.emplace_back (std::get<0> (i), std::get<1> (i)); });
    ASSERT_EQ (outputs.size(), 8u);
    EXPECT_EQ (r.findElement (0x38c1af05)->length, 8u * 3u);   // width 1, count 0, channel

    for (int i = 0; i < 8; ++i)
        EXPECT_EQ (outputs[(size_t) i], (std::pair<juce::String, int> { {}, i + 1 }));

    std::array<std::uint8_t, 8> notes {};
    r.readRaw (0x27d614f6, notes);
    EXPECT_EQ (notes, (std::array<std::uint8_t, 8> { 0x18, 0x19, 0x1a, 0x1b, 0x1c, 0x1d, 0x1e, 0x1f }));
}

TEST (MidiState, SurvivesTheHostStateAndAnnouncesEveryLoad)
{
    const AsPlugin plugin;
    TQProcessor a;
    auto& midi = a.getManager().getMidiManager();
    midi.setLearnChannel (3);
    midi.setPerformanceRowChannel (1, 9);
    midi.setPerformanceRowOctave (2, 7);
    midi.setTrackOutputChannel (4, 12);
    midi.setMidiImportNotes (6, 77);
    midi.setPluginMidiOutputTrack (5);
    const auto saved = hostStateOf (a);

    TQProcessor b;
    Loaded loaded;
    auto& other = b.getManager().getMidiManager();
    other.addListener (&loaded);
    b.setStateInformation (saved.getData(), (int) saved.getSize());

    EXPECT_EQ (other.getLearnChannel(), 3);
    EXPECT_EQ (other.getPerformanceRow (1).channel, 9);
    EXPECT_EQ (other.getPerformanceRow (2).octave, 7);
    EXPECT_EQ (other.getTrackOutputChannel (4), 12);
    EXPECT_EQ (other.getMidiImportNotes()[6], 77);
    EXPECT_EQ (other.getPluginMidiOutputTrack(), 5);
    EXPECT_EQ (loaded.count, 0);   // announced later, on the message thread
    runMessageLoopUntil ([&] { return loaded.count == 1; }, 1000);
    EXPECT_EQ (loaded.count, 1);
    EXPECT_EQ (hostStateOf (b), saved);
    other.removeListener (&loaded);
}

TEST (MidiState, DamagedElementsKeepWhatWasAppliedAndBringValuesIntoRange)
{
    const AsPlugin plugin;

    struct Case
    {
        const char* name;
        std::function<void (tqk::Writer&)> write;
        int learnChannel, rowChannel, importNote, outputChannel, option;
    };

    auto outputs = [] (tqk::Writer& w, std::uint8_t channel)
    {
        w.writeList (0x38c1af05, [channel] (size_t) { return std::make_tuple (juce::String ("Absent Device"), channel); }, 9);
    };

    const Case cases[] = {
        // Starting values: learn 2, row-0 channel 4, import note 50, track-1 channel 5, option 8.
        { "no output list: nothing read", [] (tqk::Writer& w) { w.write (0xa7456c25, (std::uint8_t) 9); }, 2, 4, 50, 5, 8 },
        { "no row list: outputs and learn channel applied", [&] (tqk::Writer& w) { outputs (w, 11); w.write (0xa7456c25, (std::uint8_t) 9); }, 9, 4, 50, 11, 8 },
        { "rows as a wrong element: the same", [&] (tqk::Writer& w) { outputs (w, 11); w.write (0xa7456c25, (std::uint8_t) 9); w.write (0xef52c88a, true); }, 9, 4, 50, 11, 8 },
        { "hostile values", [&] (tqk::Writer& w)
          {
              outputs (w, 200);
              w.write (0xa7456c25, (std::uint8_t) 99);
              w.writeList (0xef52c88a, [] (size_t) { return std::make_tuple ((std::uint8_t) 250, (std::uint8_t) 250); }, 6);
              const std::array<std::uint8_t, 8> notes { 200, 200, 200, 200, 200, 200, 200, 200 };
              w.writeRaw (0x27d614f6, notes);
              w.write (0x2af7578a, (std::uint8_t) 77);
          }, 16, 16, 127, 16, 0 },
        { "absent optional parts", [&] (tqk::Writer& w)
          {
              outputs (w, 1);
              w.writeList (0xef52c88a, [] (size_t) { return std::make_tuple ((std::uint8_t) 0, (std::uint8_t) 3); }, 4);
          }, 0, 0, 24, 1, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        TQProcessor p;
        auto& midi = p.getManager().getMidiManager();
        midi.setLearnChannel (2);
        midi.setPerformanceRowChannel (0, 4);
        midi.setMidiImportNotes (0, 50);
        midi.setTrackOutputChannel (0, 5);
        midi.setPluginMidiOutputTrack (8);

        juce::MemoryBlock block;
        {
            juce::MemoryOutputStream out (block, false);
            tqk::Writer w (out);
            c.write (w);
            w.finish();
        }

        loadElement (midi, block);
        EXPECT_EQ (midi.getLearnChannel(), c.learnChannel);
        EXPECT_EQ (midi.getPerformanceRow (0).channel, c.rowChannel);
        EXPECT_EQ (midi.getMidiImportNotes()[0], c.importNote);
        EXPECT_EQ (midi.getTrackOutputChannel (0), c.outputChannel);
        EXPECT_EQ (midi.getPluginMidiOutputTrack(), c.option);
        EXPECT_FALSE (midi.isTrackOutputOpen (0));
        runMessageLoopFor (5);
    }
}

TEST (MidiDevices, EmptyListsNeverReplaceTheCachedOnes)
{
    TQProcessor p;
    auto& midi = p.getManager().getMidiManager();
    juce::Array<juce::MidiDeviceInfo> two;
    two.add ({ "Pad A", "id-a" });
    two.add ({ "Pad B", "id-b" });

    midi.updateDeviceLists (two, two);
    midi.updateDeviceLists ({}, {});
    EXPECT_EQ (midi.getAvailableInputs(), two);
    EXPECT_EQ (midi.getAvailableOutputs(), two);

    // A listed device that cannot be opened leaves the track without one; a number beyond
    // the list is none.
    EXPECT_FALSE (midi.setTrackOutputDevice (0, 1));
    EXPECT_FALSE (midi.setTrackOutputDevice (0, 9));
    EXPECT_TRUE (midi.getTrackOutputDevice (0).name.isEmpty());
}

TEST (MidiDevices, NoteNamesParseAsTheSteppersShowThem)
{
    const std::pair<const char*, int> cases[] = { { "C1", 36 }, { "c#1", 37 }, { "Db1", 37 }, { "Bb", 46 }, { "C", 36 },
                                                  { "C-2", 0 }, { "G8", 127 }, { "60", 60 }, { "-5", -5 }, { "H2", 47 },
                                                  // Nothing typed, or blanks only: the note name "" in the default octave.
                                                  { "", 36 }, { "  ", 36 } };

    for (auto& [text, note] : cases)
        EXPECT_EQ (TQMidiManager::noteNumberFromName (text), note) << text;

    for (int n = 0; n < 128; ++n)
        EXPECT_EQ (TQMidiManager::noteNumberFromName (TQMidiManager::noteName (n)), n);

    EXPECT_EQ (TQMidiManager::noteName (36), "C1");
    EXPECT_EQ (TQMidiManager::noteName (128), "");
}

TEST (MidiOutputs, FlushesTheSoundingNoteOnAChannelChangeAndServesPanicToTheHost)
{
    const AsPlugin plugin;
    TQProcessor p;
    p.getPlayhead().setSyncToHost (false);
    p.prepareToPlay (44100.0, 512);
    auto& midi = p.getManager().getMidiManager();
    auto& track = *p.getManager().getTrack (0);
    track.setStepActive (0, true);
    track.setStepPitch (0, 40);
    p.getPlayhead().setPlaying (true, true);

    juce::AudioBuffer<float> buffer (p.getTotalNumOutputChannels(), 512);
    juce::MidiBuffer out;
    p.processBlock (buffer, out);
    int channel = 0, note = 0;
    ASSERT_TRUE (track.getRender().getPlayer().getSoundingNote (channel, note));

    midi.setTrackOutputChannel (0, 7);
    out.clear();
    p.processBlock (buffer, out);

    bool offFirst = false;
    for (const auto m : out)
        if (m.getMessage().isNoteOff() && m.samplePosition == 0)
            offFirst = m.getMessage().getChannel() == 1 && m.getMessage().getNoteNumber() == 40;
    EXPECT_TRUE (offFirst);

    midi.setPluginMidiOutputTrack (8);
    out.clear();
    p.processBlock (buffer, out);
    int panic = 0;
    for (const auto m : out)
        if (m.getMessage().isAllNotesOff() && m.samplePosition == 511)
            ++panic;
    EXPECT_EQ (panic, 16);
    p.releaseResources();
}

namespace
{
/** The notes sounding at the host, as its MIDI output tells them: a count and the block of
    the last note-on for each channel and note. */
struct HostNotes
{
    std::array<int, 16 * 128> count {};
    std::array<int, 16 * 128> startBlock {};
    int strayNoteOffs = 0;

    void take (const juce::MidiBuffer& out, int block)
    {
        for (const auto m : out)
        {
            const auto msg = m.getMessage();

            if (! msg.isNoteOnOrOff())
                continue;

            const auto i = (size_t) ((msg.getChannel() - 1) * 128 + msg.getNoteNumber());

            if (msg.isNoteOn())
            {
                ++count[i];
                startBlock[i] = block;
            }
            else if (count[i] > 0)
                --count[i];
            else
                ++strayNoteOffs;
        }
    }

    int sounding() const
    {
        int n = 0;
        for (auto c : count)
            n += c;
        return n;
    }

    /** Notes still on whose last note-on came before the block (on the channel, 1 to 16, or any). */
    int soundingFrom (int block, int channel = 0) const
    {
        int n = 0;
        for (size_t i = 0; i < count.size(); ++i)
            if (count[i] > 0 && startBlock[i] < block && (channel == 0 || (int) i / 128 + 1 == channel))
                n += count[i];
        return n;
    }

    /** Notes on a channel other than the one given (1 to 16). */
    int soundingOffChannel (int channel) const
    {
        int n = 0;
        for (size_t i = 0; i < count.size(); ++i)
            if (count[i] > 0 && (int) i / 128 + 1 != channel)
                n += count[i];
        return n;
    }
};
} // namespace

TEST (MidiOutputs, EveryNoteSentToTheHostIsEnded)
{
    const AsPlugin plugin;
    TQProcessor p;
    auto& playhead = p.getPlayhead();
    playhead.setSyncToHost (false);
    const int blockSize = 256;
    p.prepareToPlay (44100.0, blockSize);
    auto& midi = p.getManager().getMidiManager();

    // Every step of every track plays, each track on its own channel (1 to 8).
    for (int t = 0; t < 8; ++t)
        setActiveSteps (*p.getManager().getTrack (t), { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20,
                                                        21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31 });

    juce::AudioBuffer<float> buffer (p.getTotalNumOutputChannels(), blockSize);
    HostNotes host;
    int block = 0;

    auto render = [&] (int blocks, const juce::MidiBuffer& input = {})
    {
        for (int b = 0; b < blocks; ++b)
        {
            juce::MidiBuffer io;

            if (b == 0)
                io = input;

            p.processBlock (buffer, io);
            host.take (io, block++);
        }
    };

    // A performance key on channel 16, where no track plays: it reaches the host as thru.
    auto key = [] (int note, bool press)
    {
        juce::MidiBuffer m;
        m.addEvent (press ? juce::MidiMessage::noteOn (16, note, (juce::uint8) 100) : juce::MidiMessage::noteOff (16, note), 10);
        return m;
    };

    playhead.setPlaying (true, true);
    render (40);
    ASSERT_GT (host.sounding(), 4);   // several tracks hold a note between their steps

    // All tracks to one: only that track's notes are left on after the next block.
    midi.setPluginMidiOutputTrack (2);
    render (1);
    EXPECT_EQ (host.soundingOffChannel (3), 0);
    render (30);

    midi.setPluginMidiOutputTrack (8);
    render (40);

    // Several device changes between two blocks: each track's note ends at the host.
    const int devicesChanged = block;
    for (std::uint8_t t = 0; t < 8; ++t)
        midi.setTrackOutputDevice (t, 0);
    render (1);
    EXPECT_EQ (host.soundingFrom (devicesChanged), 0);
    render (30);

    const int channelsChanged = block;
    midi.setTrackOutputChannel (1, 10);
    midi.setTrackOutputChannel (4, 12);
    render (1);
    EXPECT_EQ (host.soundingFrom (channelsChanged, 2), 0);
    EXPECT_EQ (host.soundingFrom (channelsChanged, 5), 0);
    EXPECT_GT (host.soundingFrom (channelsChanged), 0);   // the other tracks' notes play on
    render (30);

    // A state load (one that sends track 6 only) ends what the state before it sent.
    juce::MemoryBlock state;
    midi.setPluginMidiOutputTrack (5);
    p.getStateInformation (state);
    midi.setPluginMidiOutputTrack (8);
    render (40);
    const int loaded = block;
    p.setStateInformation (state.getData(), (int) state.getSize());
    ASSERT_EQ (midi.getPluginMidiOutputTrack(), 5);
    render (1);
    EXPECT_EQ (host.soundingFrom (loaded), 0);
    midi.setPluginMidiOutputTrack (8);
    render (40);

    // The transport stops with the option on one track: nothing is left on.
    midi.setPluginMidiOutputTrack (0);
    render (20);
    playhead.setPlaying (false, false);
    render (1);
    EXPECT_EQ (host.sounding(), 0);
    midi.setPluginMidiOutputTrack (8);
    playhead.setPlaying (true, true);
    render (40);

    midi.requestAllNotesOff();
    render (1);
    EXPECT_EQ (host.sounding(), 0);
    render (40);

    // Performance keys: cues, a sequencer solo, and a snapshot that is stored, then played
    // (which starts the transport in performance mode) and released (which stops it).
    playhead.setPerformanceMode (true);
    render (5, key (60, true));
    render (5, key (60, false));
    render (20, key (60, true));
    render (20, key (36, true));
    render (20, key (49, true));
    render (20, key (36, false));
    render (20, key (49, false));
    ASSERT_TRUE (playhead.isPlaying());
    render (1, key (60, false));
    EXPECT_FALSE (playhead.isPlaying());
    EXPECT_EQ (host.sounding(), 0);
    render (20, key (60, true));
    ASSERT_TRUE (playhead.isPlaying());
    playhead.setPerformanceMode (false);
    render (20, key (60, false));
    ASSERT_GT (host.sounding(), 0);
    playhead.setPlaying (false, false);
    render (10);

    EXPECT_EQ (host.sounding(), 0);
    EXPECT_EQ (host.strayNoteOffs, 0);
    p.releaseResources();
}

TEST (MidiOutputs, AFullDeviceQueueRefusesNoteOnsBeforeTheNoteOffsOfNotesItSent)
{
    auto queue = std::make_unique<TQMidiOutputSlot::Queue>();

    // Note-ons on every channel and note until one is refused.
    std::vector<std::pair<int, int>> sent;
    bool refused = false;

    for (int i = 0; i < TQMidiOutputSlot::Queue::capacity && ! refused; ++i)
    {
        const auto on = juce::MidiMessage::noteOn (i / 128 % 16 + 1, i % 128, (juce::uint8) 100);
        refused = ! queue->push (on.getRawData(), 3, 0.0);

        if (! refused)
            sent.emplace_back (on.getChannel(), on.getNoteNumber());
    }

    ASSERT_TRUE (refused);
    ASSERT_GT (sent.size(), 100u);

    // A controller takes the last place that is not kept, a second finds none, but the
    // note-off of every note sent does.
    const auto controller = juce::MidiMessage::controllerEvent (1, 7, 100);
    EXPECT_TRUE (queue->push (controller.getRawData(), 3, 0.0));
    EXPECT_FALSE (queue->push (controller.getRawData(), 3, 0.0));

    for (auto& [channel, note] : sent)
    {
        const auto off = juce::MidiMessage::noteOff (channel, note);
        EXPECT_TRUE (queue->push (off.getRawData(), 3, 0.0)) << channel << " " << note;
    }

    EXPECT_EQ (queue->getNumSounding(), 0);

    // A note-off of a note that is not sounding has nothing to end.
    const int queued = queue->getNumQueued();
    const auto stray = juce::MidiMessage::noteOff (3, 3);
    EXPECT_TRUE (queue->push (stray.getRawData(), 3, 0.0));
    EXPECT_EQ (queue->getNumQueued(), queued);

    // In queue order: every note-on, then its note-off.
    std::array<int, 16 * 128> balance {};
    int ons = 0, offs = 0;

    while (const auto* e = queue->front())
    {
        const juce::MidiMessage m (e->bytes, e->size);
        queue->pop();

        if (! m.isNoteOnOrOff())
            continue;

        auto& b = balance[(size_t) ((m.getChannel() - 1) * 128 + m.getNoteNumber())];

        if (m.isNoteOn())
        {
            ++ons;
            ++b;
        }
        else
        {
            ++offs;
            EXPECT_GT (b--, 0);
        }
    }

    EXPECT_EQ (ons, (int) sent.size());
    EXPECT_EQ (offs, (int) sent.size());
}

TEST (MidiOutputs, EndingTheSoundingNotesFillsTheKeptPlaces)
{
    auto queue = std::make_unique<TQMidiOutputSlot::Queue>();
    int sent = 0;

    for (int i = 0; i < 2 * TQMidiOutputSlot::Queue::capacity; ++i)
    {
        const auto on = juce::MidiMessage::noteOn (i / 128 % 16 + 1, i % 128, (juce::uint8) 100);

        if (! queue->push (on.getRawData(), 3, 0.0))
            break;

        ++sent;
    }

    ASSERT_GT (sent, 100);
    queue->endSoundingNotes();
    EXPECT_EQ (queue->getNumSounding(), 0);
    EXPECT_EQ (queue->getNumQueued(), 2 * sent);
}

TEST (MidiOutputs, TheSendingThreadSleepsUntilAMessageIsQueuedOrDue)
{
    TQMidiOutputSlot::Sender sender (nullptr);   // sends nowhere, but runs its thread
    const auto controller = juce::MidiMessage::controllerEvent (1, 7, 100);

    // An idle thread is woken by what is queued, and sends it.
    ASSERT_TRUE (tqtest::runMessageLoopUntil ([&] { return sender.getNumWakeUps() >= 1; }));
    sender.queueNow (controller);
    ASSERT_TRUE (tqtest::runMessageLoopUntil ([&] { return sender.getNumQueued() == 0; }));

    // A message due in 200 ms is sent after one wait for it, not after a look every
    // millisecond meanwhile (an idle wait may end on its own once on the way).
    const int before = sender.getNumWakeUps();
    juce::MidiBuffer later;
    later.addEvent (controller, 0);
    sender.queue (later, juce::Time::getMillisecondCounterHiRes() + 200.0, 44100.0);
    EXPECT_EQ (sender.getNumQueued(), 1);
    ASSERT_TRUE (tqtest::runMessageLoopUntil ([&] { return sender.getNumQueued() == 0; }));
    EXPECT_LE (sender.getNumWakeUps() - before, 5);
    EXPECT_EQ (sender.getNumDropped(), 0);
}

TEST (MidiOutputs, WhatTheRenderCannotSendWhileTheLockIsTakenWaitsForTheNextBlock)
{
    TQProcessor p;
    auto& midi = p.getManager().getMidiManager();
    auto& slot = TQMidiManagerTestAccess::output (midi, 2);
    slot.sender = std::make_unique<TQMidiOutputSlot::Sender> (nullptr);   // sends nowhere
    auto& sender = *slot.sender;

    juce::MidiBuffer first, second, hostOut;
    first.addEvent (juce::MidiMessage::noteOn (3, 40, (std::uint8_t) 100), 5);
    second.addEvent (juce::MidiMessage::noteOff (3, 40), 0);
    second.addEvent (juce::MidiMessage::noteOn (3, 41, (std::uint8_t) 100), 7);

    // The render's calls run as the host's block does, where a lock taken without trying it
    // is a violation of the test build's checks; on a thread of their own, as the audio
    // thread is not the message thread.
    const auto render = [] (auto&& work)
    {
        tqtest::JoiningThread audio ([&] { const tqk::RealtimeScope realtime; const TQRenderLock::ScopedHostCall hostCall; work(); });
        audio.join();
    };

    {
        // Two blocks while another thread holds the manager's lock: they return at once,
        // and nothing reaches the output yet.
        LockHeldElsewhere busy (TQMidiManagerTestAccess::lock (midi));
        render ([&] { midi.sendTrackMidi (2, first, hostOut, 64); midi.sendTrackMidi (2, second, hostOut, 64); });
        EXPECT_EQ (sender.getNumQueued() + sender.getNumSent(), 0);

        midi.requestAllNotesOff();
        render ([&] { midi.serveAllNotesOff (hostOut, 64); });
        EXPECT_TRUE (midi.isAllNotesOffRequested()) << "the request waits for a block that can serve it";
    }

    // The next block sends every note that waited, in its order: the note-off is not lost.
    render ([&] { midi.takePendingHostMessages (hostOut); });
    ASSERT_TRUE (runMessageLoopUntil ([&] { return sender.getNumSent() == 3; }));

    // The waiting all-notes-off ends the one note left sounding and tells the channel.
    render ([&] { midi.serveAllNotesOff (hostOut, 64); });
    EXPECT_FALSE (midi.isAllNotesOffRequested());
    ASSERT_TRUE (runMessageLoopUntil ([&] { return sender.getNumSent() == 5; }));
    EXPECT_EQ (sender.getNumDropped(), 0);
}
