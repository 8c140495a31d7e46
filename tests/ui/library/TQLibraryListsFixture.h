/*
 * Each test gets its library written to disk before the processor starts, because the processor
 * reads it from there. SetUp then scans, adds the packs and sets the marks, in that order, since
 * packs and marks refer to presets by key. settle is the common waiting point: it lets background
 * jobs end and their posted results arrive. TearDown takes things down the other way round, host
 * first and processor last.
 */
#pragma once

// A real processor over a library written for each test: factory and user presets, two packs,
// favourites, smart marks and genre tags, and a sample library with factory, user, imported
// and exported files. The lists and lanes live in a host that is the drag container.

#include "TQAudioFixtures.h"
#include "TQManager.h"
#include "TQMessageLoop.h"
#include "TQPaths.h"
#include "TQPresetLibraryWriter.h"
#include "TQProcessor.h"
#include "TQTestPopups.h"
#include "TQTrack.h"
#include "TQUndoRing.h"

#include <gtest/gtest.h>

namespace tqtest
{
// JUCE looks for the drag container among a component's parents, so the lists and lanes must be
// placed inside this one for drags to start.
struct DragHost : juce::Component, juce::DragAndDropContainer
{
    DragHost()   { setSize (800, 600); }
};

struct LibraryLists : ::testing::Test
{
    using Tags = TQPresetManager::Tags;

    static juce::File presetsFolder()   { return TQPaths::instance().presetsFolder; }
    static juce::File libraryRoot()     { return TQPaths::instance().getLibraryRoot(); }

    void SetUp() override
    {
        // Nothing of an earlier test's library survives: the processor reads what is here.
        presetsFolder().deleteRecursively();
        libraryRoot().deleteRecursively();
        TQSampleManager::defaultLibraryFile().deleteFile();

        // The names with 2 and 10 tell natural order from plain text order, and the lower-case
        // beta shows whether case counts. A tag of 0 is an empty slot.
        writePreset ("Factory/Alpha 2", { 5, 0, 0 });
        writePreset ("Factory/Alpha 10", { 0, 0, 0 });
        writePreset ("Factory/beta", { 7, 0, 0 });
        writePreset ("User/Mine", { 0, 0, 0 });
        writePreset ("User/Zed 1", { 5, 9, 0 });
        writePreset ("Imported/PackA/Beat 2", { 0, 0, 0 });
        writePreset ("Imported/PackA/Beat 10", { 0, 0, 0 });
        writePreset ("Imported/PackB/Hat", { 0, 0, 0 });

        processor = std::make_unique<TQProcessor> (false);
        auto& pm = presets();
        // The scan comes before the packs, whose keys name the files written above: "IPackA/Beat
        // 2" is Imported/PackA/Beat 2, and "UMine" is User/Mine.
        pm.updateContent();
        addPack ("PackA", { "IPackA/Beat 2", "IPackA/Beat 10", "UMine" });
        addPack ("PackB", { "IPackB/Hat" });

        for (auto* key : { "UMine", "FAlpha 10", "IPackA/Beat 2" })
            pm.setFavorite (key, true);

        for (auto* key : { "FAlpha 2", "IPackB/Hat" })
            pm.setSmart (key, true);

        settle();
    }

    void TearDown() override
    {
        // The host's components work on the manager's data, so they go first. settle needs the
        // processor, so that goes last.
        host.reset();
        settle();
        processor.reset();
    }

    void settle()
    {
        auto& pool = manager().getThreadPool();
        ASSERT_TRUE (runMessageLoopUntil ([&pool] { return pool.getNumJobs() == 0; }, 60000));
        // A job's result can still be on its way to this thread when the pool is empty.
        runMessageLoopFor (10);
    }

    void writePreset (const juce::String& path, Tags tags)
    {
        PresetContent c;
        c.tags = tags;
        // A failed assertion leaves this helper but not the calling test, so the path is printed
        // to show where it began.
        ASSERT_TRUE (PresetLibraryWriter::writePreset (presetsFolder().getChildFile (path + ".tqp"), c)) << path;
    }

    void addPack (const juce::String& name, std::initializer_list<const char*> keys)
    {
        auto pack = std::make_unique<TQPresetManager::Pack>();
        pack->name = name;

        for (auto* k : keys)
            pack->presetKeys.insert (k);

        ASSERT_TRUE (presets().addPack (pack)) << name;
    }

    juce::File wav (const juce::File& f, int length = 400)
    {
        f.getParentDirectory().createDirectory();
        // EXPECT and not ASSERT, because an ASSERT can't leave a function that returns a value.
        EXPECT_TRUE (writeAudioFile (f, makeClick (length), 44100.0)) << f.getFullPathName();
        return f;
    }

    bool loadInto (std::uint8_t track, const juce::File& f)
    {
        auto& sample = manager().getTrack (track)->getSample();
        manager().getSampleManager().loadSampleIntoTrack (tqk::File (f), track, false, true, false);
        // A sample loaded earlier would also report isLoaded, so the path has to match as well. A
        // timeout comes back as false.
        return runMessageLoopUntil ([&] { return sample.isLoaded() && sample.getFile().fullPath == f.getFullPathName(); });
    }

    /** A real mouse event of the main mouse source at a point of the component. */
    static juce::MouseEvent mouseAt (juce::Component& c, juce::Point<float> p, juce::ModifierKeys mods = {},
                                     int clicks = 1, bool dragged = false)
    {
        return mouseFrom (c, p, p, mods, clicks, dragged);
    }

    /** The same for a pointer that went down elsewhere. */
    static juce::MouseEvent mouseFrom (juce::Component& c, juce::Point<float> down, juce::Point<float> p,
                                       juce::ModifierKeys mods = {}, int clicks = 1, bool dragged = true)
    {
        auto source = juce::Desktop::getInstance().getMainMouseSource();
        const auto now = juce::Time::getCurrentTime();
        // The press position is passed separately, so drag distances come out right for a pointer
        // that has moved.
        return juce::MouseEvent (source, p, mods, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, &c, &c, now, down, now, clicks, dragged);
    }

    TQManager& manager()                  { return processor->getManager(); }
    TQPresetManager& presets()            { return manager().getPresetManager(); }
    TQPopupController& popupController()  { return tqtest::popupController (manager()); }
    const juce::Array<TQPopupController::Message>& popups()   { return popupMessages (manager()); }

    std::unique_ptr<TQProcessor> processor;
    std::unique_ptr<DragHost> host;
    TempFolder temp;
};
} // namespace tqtest
