#pragma once

// The program as the fuzz targets over its stored inputs see it: one processor with its
// manager, built once per process in a home, configuration and temporary folder of its own,
// so that nothing a target reads or writes is ever a real user's file.

#include "TQIsolatedHome.h"
#include "TQPaths.h"
#include "TQPopupController.h"
#include "TQPresetImportWatch.h"
#include "TQPresetManager.h"
#include "TQProcessor.h"

#include <juce_events/juce_events.h>

#include <cstdlib>
#include <memory>

namespace tqfuzz
{

/** The isolated home below TMPDIR (or /tmp), with its Documents folder; call before
    anything of the program or of JUCE looks up a folder. */
inline juce::File makeIsolatedHome()
{
    const char* base = std::getenv ("TMPDIR");
    const juce::File folder (tqtest::makeIsolatedHome (base != nullptr && *base != 0 ? base : "/tmp", "tq-fuzz"));
    folder.getChildFile ("Documents").createDirectory();
    return folder;
}

struct Rig
{
    Rig()
    {
        scratch.createDirectory();
        // The library root below the isolated home, whatever the system reports.
        TQPaths::instance().setLibraryRoot (home.getChildFile ("Library/Tactera 4"));
        TQPaths::instance().getLibraryRoot().createDirectory();
        processor = std::make_unique<TQProcessor> (true);
        processor->enableAllBuses();
        processor->prepareToPlay (44100.0, blockSize);
        processor->getPlayhead().setPlaying (true, true);
        buffer.setSize (processor->getTotalNumOutputChannels(), blockSize);
        settle();
    }

    /** One block of the render, with the transport running. */
    void renderBlock()
    {
        juce::MidiBuffer midi;
        midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
        const TQRenderLock::ScopedLockType sl (processor->getCallbackLock());
        processor->processBlock (buffer, midi);
    }

    /** Delivers what is posted and waits until the pool has nothing left to do. */
    void settle (int timeoutMs = 20000)
    {
        auto* mm = juce::MessageManager::getInstance();
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;

        for (int round = 0; round < 2; ++round)
        {
            while (manager().getThreadPool().getNumJobs() > 0 && juce::Time::getMillisecondCounter() < end)
                mm->runDispatchLoopUntil (1);

            mm->runDispatchLoopUntil (0);
        }

        if (manager().getThreadPool().getNumJobs() > 0)
            std::abort();   // a pool job that never ends is a hang

        closePopups();
    }

    /** Answers every open popup, so that they do not pile up over millions of inputs. */
    void closePopups()
    {
        auto& popups = dynamic_cast<TQPopupController&> (manager().getPopups());

        for (int guard = 0; guard < 64 && popups.getTopPopup() != nullptr; ++guard)
            popups.removePopupMessage (popups.getTopPopup()->getKind(), 0);
    }

    /** A file in the scratch folder holding exactly these bytes. */
    juce::File scratchFile (const juce::String& name, const uint8_t* data, size_t size)
    {
        auto f = scratch.getChildFile (name);
        f.getParentDirectory().createDirectory();
        f.replaceWithData (data, size);
        return f;
    }

    /** Imports the archive whole, as the library's import does, into a preset library of its
        own; everything the import wrote is removed afterwards. */
    void importPack (const juce::File& archive)
    {
        const auto presetsRoot = scratch.getChildFile ("Presets");
        const auto libraryRoot = TQPaths::instance().getLibraryRoot();
        tqtest::PresetImportWatch watch;   // outlives the preset manager

        {
            TQPresetManager presets (manager(), presetsRoot);
            presets.addListener (&watch);
            if (! presets.importPack (juce::URL (archive), {}, {}))
                std::abort();   // a local archive is always queued

            auto* mm = juce::MessageManager::getInstance();
            const auto end = juce::Time::getMillisecondCounter() + 20000;

            while (watch.finished == 0 && juce::Time::getMillisecondCounter() < end)
                mm->runDispatchLoopUntil (1);

            if (watch.finished == 0)
                std::abort();   // an import that never finishes is a hang

            settle();
        }

        settle();
        presetsRoot.deleteRecursively();
        libraryRoot.getChildFile (importedSamplesFolderName).deleteRecursively();
        libraryRoot.getChildFile (importedSamplesFolderName).createDirectory();
    }

    TQManager& manager()   { return processor->getManager(); }

    const juce::File home { makeIsolatedHome() };
    const juce::ScopedJuceInitialiser_GUI juce;
    const juce::File scratch { home.getChildFile ("scratch") };
    std::unique_ptr<TQProcessor> processor;
    static constexpr int blockSize = 256;
    juce::AudioBuffer<float> buffer;
};

/** The process's rig, made on the first call and never destroyed (libFuzzer exits with
    whatever is left). */
inline Rig& rig()
{
    static Rig* r = new Rig();
    return *r;
}

} // namespace tqfuzz
