#include "TQMessageLoop.h"
#include "TQMidiManager.h"
#include "TQProcessor.h"
#include "tqkReader.h"
#include "tqkWriter.h"

#include <gtest/gtest.h>

using namespace tqtest;

namespace
{
struct AsPlugin
{
    AsPlugin()  { juce::PluginHostType::jucePlugInClientCurrentWrapperType = juce::AudioProcessor::wrapperType_VST3; }
    ~AsPlugin() { juce::PluginHostType::jucePlugInClientCurrentWrapperType = previous; }
    juce::AudioProcessor::WrapperType previous = juce::PluginHostType::jucePlugInClientCurrentWrapperType;
};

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
                                                  { "C-2", 0 }, { "G8", 127 }, { "60", 60 }, { "-5", -5 }, { "H2", 47 } };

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
    ASSERT_TRUE (track.player.noteSounding);

    midi.setTrackOutputChannel (0, 7);
    EXPECT_FALSE (track.player.noteSounding);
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
