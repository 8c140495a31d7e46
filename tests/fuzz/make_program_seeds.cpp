// Writes the seed corpora of the program-level fuzz targets with the program's own writers:
// host states, preset files, pack archives, MIDI files, the mapping file, the sample
// library file and the standalone state file. Usage: tq_fuzz_program_seeds <corpus folder>
// (in an isolated home of its own, as the targets run).

#include "TQFuzzRig.h"
#include "TQMidiLearnManager.h"
#include "TQPackArchive.h"
#include "TQSampleLibraryFile.h"
#include "TQStandaloneState.h"
#include "TQTrack.h"
#include "tqkWriter.h"
#include "tqkZip.h"

#include <iostream>

namespace
{
    // Assigned once in main() from the command line. Each save() resolves its target folder
    // against it, so nothing may be saved before that assignment.
    juce::File corpus;

    // Each target gets a subfolder of its own. The folder is made first because a file cannot be
    // written into a missing directory, and replaceWithData overwrites the seed of an earlier run
    // instead of adding to it.
    void save (const juce::String& target, const juce::String& name, const void* data, size_t size)
    {
        auto folder = corpus.getChildFile (target);
        folder.createDirectory();
        folder.getChildFile (name).replaceWithData (data, size);
    }

    void save (const juce::String& target, const juce::String& name, const juce::MemoryBlock& b)
    {
        save (target, name, b.getData(), b.getSize());
    }

    juce::MemoryBlock bytesOf (const juce::File& f)
    {
        juce::MemoryBlock b;
        f.loadFileAsData (b);
        return b;
    }

    // A mono 16-bit WAV at 44.1 kHz holding a decaying click: sample i is 0.5 * exp (-0.05 * i),
    // so 0.5 at the start, about 0.30 at i = 10 and about 0.003 at i = 100.
    juce::MemoryBlock wavBytes (int length)
    {
        juce::MemoryBlock bytes;
        juce::AudioBuffer<float> click (1, length);
        click.clear();

        for (int i = 0; i < length; ++i)
            click.setSample (0, i, 0.5f * std::exp (-0.05f * (float) i));

        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (new juce::MemoryOutputStream (bytes, false),
                                                                              44100.0, 1, 16, {}, 0));
        writer->writeFromAudioSampleBuffer (click, 0, length);
        // Destroying the writer completes the WAV header and, with the stream it owns, trims the
        // block to the bytes written. Returning the block before this would hand out an unfinished
        // file.
        writer.reset();
        return bytes;
    }

    void addEntry (tqk::ZipWriter& zip, const juce::MemoryBlock& bytes, const juce::String& path)
    {
        // The lambda holds its own copy of the bytes and the stream only refers to that copy, so
        // callers can pass temporaries even if the stream is opened after those are gone.
        zip.addEntry ([bytes] { return std::make_unique<juce::MemoryInputStream> (bytes.getData(), bytes.getSize(), false); }, path, 0);
    }

    juce::MemoryBlock text (const juce::String& s)   { return juce::MemoryBlock (s.toRawUTF8(), s.getNumBytesAsUTF8()); }

    juce::MemoryBlock archiveBytes (tqk::ZipWriter& zip)
    {
        juce::MemoryOutputStream out;
        zip.writeToStream (out, (double*) nullptr);
        return out.getMemoryBlock();
    }

    /** The manager's current state as a preset file, as the browser's save writes it. */
    juce::MemoryBlock presetFile (TQManager& manager, const juce::String& name)
    {
        auto& presets = manager.getPresetManager();
        const auto key = "U" + name;
        // The save has to come first: the bytes are read back from the file the library keeps for
        // this key, "UGroove" for the name "Groove".
        presets.savePreset (key, { 3, 7, 255 }, true);
        return bytesOf (presets.getPresetFile (key));
    }
}

// One manager serves all the sections, so their order matters: the groove built first is the state
// that the host states, the preset files and the MIDI export are taken from.
int main (int argc, char** argv)
{
    if (argc < 2)
    {
        std::cerr << "usage: tq_fuzz_program_seeds <corpus folder>\n";
        return 2;
    }

    corpus = juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]);
    auto& rig = tqfuzz::rig();
    auto& manager = rig.manager();
    auto& params = rig.processor->getParameters();
    manager.setDiceMode (TQDiceMode::remix);

    // A groove: every track with steps, one soloed, one filtered, one temporary roll.
    for (int t = 0; t < 8; ++t)
        for (int s = 0; s < 32; s += 1 + t % 3)
            manager.getTrack (t)->setStepActive ((std::uint8_t) s, true);

    // The stride above is 1 + t % 3: track 0 has all 32 steps, track 1 every second one (16),
    // track 2 every third (11, from 0 to 30), and track 3 starts the cycle again.
    manager.randomize (0, false, TQDiceMode::remix);
    params[TQControlsManager::soloId + 2]->setValue (1.0f);
    params[TQControlsManager::filterActiveId + 4]->setValue (1.0f);
    rig.settle();

    // Host states.
    {
        juce::MemoryBlock state;
        rig.processor->getStateInformation (state);
        save ("host_state", "groove", state);

        params[TQControlsManager::temporaryTrackId + 1]->setValue (1.0f);
        rig.settle();
        rig.processor->getStateInformation (state);
        save ("host_state", "temporary-roll", state);
        // The temporary roll is switched off again and settled before anything else is saved,
        // since the presets and MIDI files below come from the same manager.
        params[TQControlsManager::temporaryTrackId + 1]->setValue (0.0f);
        rig.settle();
    }

    // Preset files, after the byte that picks how much of it a load applies.
    const auto groove = presetFile (manager, "Groove");

    for (std::uint8_t mode = 0; mode < 4; ++mode)
    {
        // The mode goes in front as a single byte, so each seed is one byte longer than the preset
        // file, and the four seeds differ in that byte alone.
        juce::MemoryBlock b (&mode, 1);
        b.append (groove.getData(), groove.getSize());
        save ("preset", "groove-mode" + juce::String (mode), b);
    }

    // Pack archives: the current index with its samples and presets, and an earlier one.
    {
        tqk::ZipWriter zip;
        const auto kick = wavBytes (300), hat = wavBytes (120);
        addEntry (zip, kick, TQPackArchive::sampleEntryName (0));
        addEntry (zip, hat, TQPackArchive::sampleEntryName (1));
        addEntry (zip, groove, TQPackArchive::presetEntryName (0));
        addEntry (zip, groove, TQPackArchive::presetEntryName (1));

        juce::MemoryOutputStream index;
        {
            namespace Ids = TQPackArchive::Ids;
            tqk::Writer w (index);
            w.write (Ids::version, TQPackArchive::formatVersion);
            w.write (Ids::name, juce::String ("Seeds"));
            w.write (Ids::author, juce::String ("Fuzz"));
            w.write (Ids::description, juce::String ("Two presets over two samples"));
            const std::vector<TQPackArchive::PresetItem> items {
                { "Groove", 1, 2, 0, 0, 0, 0, 0, 0 }, { "Other", 2, 0, 1, 0, 0, 0, 0, 3 } };
            w.writeList (Ids::presets, [&items] (size_t k) { return items[k]; }, items.size());
            w.write (Ids::presetCount, (std::uint16_t) items.size());
            w.write (Ids::samples, std::vector<juce::String> { "kick.wav", "hat.wav" });
            w.finish();
        }
        // The index is copied only after its writer has finished and gone out of scope. It is the
        // last entry here and the first one in the earlier pack, so the seeds cover both
        // positions.
        addEntry (zip, index.getMemoryBlock(), packIndexFileName);
        save ("pack", "current.tqpack", archiveBytes (zip));
    }

    // The first track has attributes, a range, a pattern and dice settings. The second has a range
    // alone, so a reader also meets a track with everything else absent.
    const juce::String legacyPreset ("<Ostrovane.Tactera3_Preset v=\"2\" sequence-length=\"32\" t0=\"3\" t1=\"7\">"
                                     "<Tracks><t pan=\"-0.5\" chokeGroup=\"3\" volume=\"0.7\" mute=\"0\">"
                                     "<Range start=\"0\" end=\"31\"/><Pattern>AQBAAFoAAAEAQABaAAA=</Pattern>"
                                     "<Dice lock-pitch=\"1\" fixedRangeActivePitch=\"1\" fixedRangeStepperPitch=\"64\"/></t>"
                                     "<t><Range start=\"4\" end=\"15\"/></t></Tracks></Ostrovane.Tactera3_Preset>");
    const juce::String legacyIndex ("<Ostrovane.Tactera3_Pack name=\"Old\" author=\"Someone\" description=\"d\">"
                                    "<Samples><s>kick.wav</s><s>hat.wav</s></Samples>"
                                    "<Presets><p name=\"One\" s0=\"0\" s1=\"1\"/><p name=\"Two\" s2=\"1\"/></Presets>"
                                    "</Ostrovane.Tactera3_Pack>");
    {
        tqk::ZipWriter zip;
        addEntry (zip, text (legacyIndex), legacyPackIndexFileName);
        addEntry (zip, wavBytes (300), TQPackArchive::sampleEntryName (0));
        addEntry (zip, wavBytes (120), TQPackArchive::sampleEntryName (1));
        addEntry (zip, text (legacyPreset), TQPackArchive::presetEntryName (0));
        // The same document with its version attribute changed, so that one archive holds a preset
        // of each version. Its Pattern element stays as it is.
        addEntry (zip, text (legacyPreset.replace ("v=\"2\"", "v=\"1\"")), TQPackArchive::presetEntryName (1));
        save ("pack", "earlier.tqpack", archiveBytes (zip));
    }

    // The earlier XML documents on their own.
    save ("legacy", "preset-v2.xml", text (legacyPreset));
    // Two replacements make this version 1 document: the version attribute, and a Steps element in
    // place of Pattern around the same text. The searched text must match the literal above
    // exactly, because replace() returns the string unchanged when it finds nothing.
    save ("legacy", "preset-v1.xml", text (legacyPreset.replace ("v=\"2\"", "v=\"1\"").replace ("<Pattern>AQBAAFoAAAEAQABaAAA=</Pattern>",
                                                                                               "<Steps>AQBAAFoAAAEAQABaAAA=</Steps>")));
    save ("legacy", "pack-index.xml", text (legacyIndex));

    // MIDI files as the export writes them: all tracks and one.
    for (int track = 0; track <= 1; ++track)
    {
        const auto f = rig.scratch.getChildFile ("export" + juce::String (track) + ".mid");
        manager.exportMidiFile (f, (std::uint8_t) track);
        save ("midi_file", f.getFileName(), bytesOf (f));
    }

    // The mapping file with controller and key bindings.
    {
        const auto f = rig.scratch.getChildFile ("MidiMappings.tqx");
        TQMidiLearnManager learn (manager.getPopups(), f);
        // setMappingComponent takes no slot, so it depends on the selection made before it: 20
        // goes with slot 0, 36 with slot 7 and 127 with slot 118.
        learn.setSelectedSlot (0);
        learn.setMappingComponent (20);
        learn.setMappingKind (7, false);
        learn.setMappingToggle (7, false);
        learn.setSelectedSlot (7);
        learn.setMappingComponent (36);
        learn.setSelectedSlot (118);
        learn.setMappingComponent (127);
        learn.writeStateToFile();
        save ("mapping", "mappings.tqx", bytesOf (f));
    }

    // The sample library file: user samples, favourites and folders that exist.
    {
        const auto root = TQPaths::instance().getLibraryRoot();
        const auto sample = root.getChildFile ("User/kick.wav");
        sample.getParentDirectory().createDirectory();
        const auto wav = wavBytes (200);
        sample.replaceWithData (wav.getData(), wav.getSize());

        TQSampleLibraryFile::Content content;
        content.userSamples = std::vector<juce::String> { sample.getFullPathName() };
        content.favorites = std::vector<juce::String> { sample.getFullPathName() };
        content.directories = std::vector<juce::String> { sample.getParentDirectory().getFullPathName() };
        const auto f = rig.scratch.getChildFile ("slibrary.tqx");
        TQSampleLibraryFile::write (f, content, TQPaths::instance().documentsRoot);
        save ("sample_library", "library.tqx", bytesOf (f));
    }

    // The standalone state file, with fixed output notes and the MIDI manager's state.
    {
        TQStandaloneState::Content content;
        content.lockMidiOutputNotes = true;
        content.hasOutputNotes = true;
        content.outputNotes[0] = { true, 36 };
        content.outputNotes[3] = { true, 42 };
        content.audioDevice = "Built-in Audio";
        content.midiInputs = { "hw:1,0,0" };
        const auto f = rig.scratch.getChildFile ("state.tqx");
        // The callback writes the MIDI manager's part into the same file, as the counterpart of
        // the loadState callback that fuzz_standalone_state.cpp passes to read().
        TQStandaloneState::write (f, content, [&manager] (tqk::Writer& w) { manager.getMidiManager().saveState (w); });
        save ("standalone_state", "state.tqx", bytesOf (f));
    }

    rig.settle();
    std::cout << "seeds written to " << corpus.getFullPathName() << std::endl;
    // _Exit ends the process without running destructors or exit handlers and need not flush open
    // streams, so std::endl flushes the message above and the seeds have to be on disk by now.
    std::_Exit (0);
}
