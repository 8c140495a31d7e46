/*
 * Carries out changes to packs across four places that have to agree: the catalogue, the folders
 * on disk, the browser's selection and the host. Catalogue access that spans several steps runs
 * under the catalogue lock, while saving and host notifications follow after its release. Since an
 * index can change once the lock is free, the longer operations remember the pack's name and look
 * it up again. Images take a detour: setPackImage queues a job, which scales and writes a PNG and
 * then posts the result to imageWritten on the message thread.
 */
#include "TQPackCatalogue.h"

#include "TQRegularFileInput.h"

#include "TQPaths.h"
#include "TQPopupRelay.h"
#include "TQPresetFolders.h"
#include "TQBrowserState.h"
#include "TQPackImport.h"
#include "TQSession.h"

//==============================================================================
class TQPackCatalogue::CreateImageJob : public juce::ThreadPoolJob
{
public:
    CreateImageJob (std::weak_ptr<Alive> a, std::shared_ptr<TQPopupRelay> relay, short index, juce::String packName, juce::File chosen,
                    juce::Image img, ImageReceiver receiver, juce::File cache, float edge)
        : juce::ThreadPoolJob ("create-pack-image"), alive (std::move (a)), popups (std::move (relay)), packIndex (index),
          name (std::move (packName)), chosenFile (std::move (chosen)), image (std::move (img)), forNewPack (std::move (receiver)),
          imageCacheFolder (std::move (cache)), maxEdge (edge)
    {
    }

    // An image handed in takes precedence, and the chosen file is decoded just when there is none.
    // The file name still supplies the base of the PNG's name, with "img" for an empty one.
    JobStatus runJob() override
    {
        if (! image.isValid())
            if (auto in = TQRegularFileInput::open (chosenFile, TQRegularFileInput::maxImageFileBytes))
                image = juce::ImageFileFormat::loadFrom (*in);

        if (! image.isValid() || image.getWidth() <= 0 || image.getHeight() <= 0)
            return fail();

        // The smaller ratio makes the longer edge equal maxEdge. With 200, an 800 x 400 image gets
        // min (0.5, 0.25) = 0.25 and becomes 200 x 100; a 100 x 50 image gets 2 and is enlarged to
        // the same size.
        const float scale = juce::jmin (maxEdge / (float) image.getHeight(), maxEdge / (float) image.getWidth());
        auto base = TQPresetFolders::itemNameFrom (chosenFile.getFileNameWithoutExtension());

        if (base.isEmpty())
            base = "img";

        auto file = imageCacheFolder.getChildFile (base + ".png");

        if (file.exists())
            file = file.getNonexistentSibling (true);

        if (! file.isAChildOf (imageCacheFolder) || ! file.create().wasOk())
            return fail();

        // The lower bound of 1 keeps very flat images valid: 2000 x 5 scales by 0.1, and the
        // height of 0.5 would truncate to 0.
        const auto scaled = image.rescaled (juce::jmax (1, (int) ((float) image.getWidth() * scale)),
                                            juce::jmax (1, (int) ((float) image.getHeight() * scale)));
        bool written = false;

        {
            // The inner scope closes the stream before the failure branch deletes the file; an
            // open file cannot be deleted on every platform.
            juce::FileOutputStream out (file);

            if (out.openedOk())
            {
                // A FileOutputStream starts at the end of an existing file, so it is rewound and
                // cut to start the PNG at byte 0.
                out.setPosition (0);
                out.truncate();
                juce::PNGImageFormat png;
                written = png.writeImageToStream (scaled, out);
            }
        }

        if (! written)
        {
            file.deleteFile();
            return fail();
        }

        // Everything is captured by value because the pool may delete the job before the message
        // arrives. The name goes without its extension, which removePack appends again. The owner
        // is looked at on the message thread, where the catalogue is also destroyed, so it cannot
        // vanish during the call.
        juce::MessageManager::callAsync ([a = alive, index = packIndex, n = name, receiver = forNewPack,
                                          imageName = file.getFileNameWithoutExtension(), scaled]
        {
            if (auto locked = a.lock())
                if (locked->owner != nullptr)
                    locked->owner->imageWritten (index, n, receiver, imageName, scaled);
        });

        return jobHasFinished;
    }

private:
    // Reports through the relay and ends the job; imageWritten is not called, so the pack keeps
    // the image it had.
    JobStatus fail()
    {
        popups->addPopupMessage (TQPopupType::imageLoadFailed, {});
        return jobHasFinished;
    }

    std::weak_ptr<Alive> alive;
    const std::shared_ptr<TQPopupRelay> popups;   // the job may outlive the session
    const short packIndex;
    const juce::String name;
    const juce::File chosenFile;
    juce::Image image;
    const ImageReceiver forNewPack;
    const juce::File imageCacheFolder;
    const float maxEdge;
};

//==============================================================================
TQPackCatalogue::TQPackCatalogue (TQSessionServices& s, const TQPresetFolders& f, TQPresetCatalogue& c,
                                  TQBrowserState& b, const TQPackImport& i, TQPackHost& h)
    : session (s), folders (f), catalogue (c), browser (b), imports (i), host (h), alive (std::make_shared<Alive>()),
      popups (TQPopupRelay::create (s.getPopups()))
{
    alive->owner = this;
}

TQPackCatalogue::~TQPackCatalogue()
{
    // Jobs may still be running here. Detaching the relay and clearing the owner cuts both of
    // their ways back, to the popups and to this object.
    popups->detach();
    alive->owner = nullptr;
}

int TQPackCatalogue::getPackIndex (const juce::String& name) const
{
    return catalogue.findPack (name);
}

bool TQPackCatalogue::removePresetFromPack (const juce::String& packName, const juce::String& key)
{
    // Held from the lookup to the removal, so that the index still means the same pack when it is
    // used.
    const juce::ScopedLock sl (catalogue.getLock());
    const auto index = getPackIndex (packName);

    if (! juce::isPositiveAndBelow (index, catalogue.getNumPacks()))
        return false;

    return catalogue.removePresetFromPack (index, key);
}

bool TQPackCatalogue::addPack (std::unique_ptr<Pack>& pack)
{
    if (pack == nullptr || ! TQPresetFolders::isValidItemName (pack->name) || imports.isNameReserved (pack->name))
        return false;

    {
        const juce::ScopedLock sl (catalogue.getLock());
        const auto pos = catalogue.addPack (pack);

        if (pos < 0)
            return false;

        // The catalogue chooses the position of the new pack, and the browser selects it there
        // while the lock still keeps that position valid.
        browser.setFolder (browser.getFolder(), (short) pos);
    }

    host.saveLibrary();
    return true;
}

// Renames the selected pack. The checks and the folder move come first, so each refusal leaves the
// catalogue as it was; the keys and the name change after the folder has moved.
bool TQPackCatalogue::setCurrentPackName (const juce::String& name)
{
    const int selected = browser.getPackIndex();

    if (! TQPresetFolders::isValidItemName (name) || imports.isNameReserved (name))
        return false;

    juce::String oldName;
    std::vector<juce::String> movedKeys;

    {
        const juce::ScopedLock sl (catalogue.getLock());

        // The lookup ignores case, so a name differing from an existing one in case alone counts
        // as taken.
        if (selected < 0 || selected >= catalogue.getNumPacks() || getPackIndex (name) >= 0)
            return false;

        oldName = catalogue.getPack (selected).name;

        // The preset folder goes with the name, and with it the keys of the imported presets.
        const auto& imported = folders.importedFolder;
        const auto oldFolder = imported.getChildFile (oldName);
        const auto newFolder = imported.getChildFile (name);

        if (! newFolder.isAChildOf (imported) || newFolder.exists())
            return false;

        // A pack without a preset folder skips the move and is renamed in the catalogue alone.
        if (oldFolder.isDirectory() && oldFolder.isAChildOf (imported) && ! oldFolder.moveFileTo (newFolder))
            return false;

        const auto& pack = catalogue.getPack (selected);
        std::set<juce::String> keys;

        for (auto& key : pack.presetKeys)
        {
            // The slash belongs to the prefix: for a pack "Bass", "IBass/Deep" matches but
            // "IBassline/Deep" does not. Keys that do not match are kept unchanged.
            if (key.startsWith ("I" + oldName + "/"))
            {
                const auto newKey = "I" + name + "/" + TQPresetFolders::getPresetDisplayName (key);
                keys.insert (newKey);
                movedKeys.push_back (key);
            }
            else
            {
                keys.insert (key);
            }
        }

        // Renaming may move the pack to another position, so the selection follows the returned
        // one.
        const auto pos = catalogue.renamePack (selected, name, std::move (keys));
        browser.setFolder (browser.getFolder(), (short) pos);
    }

    // The old keys were collected because the pack now holds the new ones; the host gets each old
    // and new pair once the catalogue is up to date.
    for (auto& key : movedKeys)
        host.followPresetKey (key, "I" + name + "/" + TQPresetFolders::getPresetDisplayName (key));

    host.notifyBrowserFolderChanged();
    host.saveLibrary();
    return true;
}

void TQPackCatalogue::removePack (const juce::String& packName, bool deleteUserPresets, bool deleteSamples)
{
    int index = getPackIndex (packName);

    if (index < 0)
        return;

    // The deletions below run without the lock and may change the pack's own key set, so they work
    // from this copy.
    Pack copy;
    {
        const juce::ScopedLock sl (catalogue.getLock());
        const auto& p = catalogue.getPack (index);
        copy.name = p.name;
        copy.samplesFolder = p.samplesFolder;
        copy.image.first = p.image.first;
        copy.presetKeys = p.presetKeys;
    }

    // Imported presets, with keys starting with "I", go with the pack in any case; the others are
    // deleted just on request.
    for (auto& key : copy.presetKeys)
        if (key.startsWithChar ('I') || deleteUserPresets)
            host.deletePreset (key, true, true);

    // Only the pack's own folders, and only names that stay inside their parents.
    const auto& imported = folders.importedFolder;
    const auto presetFolder = imported.getChildFile (TQPresetFolders::itemNameFrom (copy.name));

    // isAChildOf is false for the folder itself, so a name that resolves to the parent cannot
    // delete all imported presets.
    if (TQPresetFolders::isValidItemName (copy.name) && presetFolder.isAChildOf (imported) && presetFolder.isDirectory())
        presetFolder.deleteRecursively();

    if (deleteSamples && TQPresetFolders::isValidItemName (copy.samplesFolder))
    {
        const auto samplesRoot = TQPaths::instance().getImportedSamplesFolder();
        const auto folder = samplesRoot.getChildFile (copy.samplesFolder);

        if (folder.isAChildOf (samplesRoot) && folder.isDirectory())
            folder.deleteRecursively();
    }

    if (TQPresetFolders::isValidItemName (copy.image.first))
    {
        const auto& cache = folders.imageCacheFolder;
        const auto imageFile = cache.getChildFile (copy.image.first + ".png");

        if (imageFile.isAChildOf (cache))
            imageFile.deleteFile();
    }

    {
        const juce::ScopedLock sl (catalogue.getLock());
        // Looked up again by name, as the lock was free during the deletions and the first index
        // may be out of date.
        index = getPackIndex (copy.name);

        if (index >= 0)
            catalogue.removePack (index);

        // With three packs and the last selected, index 2 is no longer below the new count of 2,
        // so the selection is cleared to -1.
        if (browser.getPackIndex() >= catalogue.getNumPacks())
            browser.setFolder (browser.getFolder(), -1);
    }

    host.notifyPackRemoved();

    host.saveLibrary();
}

// A negative packIndex stands for a pack still being created, whose image goes to forNewPack; for
// an existing pack that receiver is dropped. With neither a file nor a valid image the call clears
// the image at once, without a job.
void TQPackCatalogue::setPackImage (short packIndex, const juce::File& chosenFile, const juce::Image& image,
                                    ImageReceiver forNewPack)
{
    juce::String packName;

    if (packIndex >= 0)
    {
        const juce::ScopedLock sl (catalogue.getLock());

        if (packIndex >= (short) catalogue.getNumPacks())
            return;

        packName = catalogue.getPack (packIndex).name;
    }

    if (chosenFile.existsAsFile() || image.isValid())
    {
        // The final true gives the job to the pool, which deletes it when it is done.
        session.getThreadPool().addJob (new CreateImageJob (alive, popups, packIndex, packName, chosenFile, image,
                                                                    packIndex < 0 ? std::move (forNewPack) : ImageReceiver(),
                                                                    folders.imageCacheFolder, imageEdge),
                                                true);
        return;
    }

    imageWritten (packIndex, packName, packIndex < 0 ? forNewPack : ImageReceiver(), {}, {});
}

void TQPackCatalogue::imageWritten (short packIndex, const juce::String& packName, const ImageReceiver& forNewPack,
                                    const juce::String& imageName, const juce::Image& image)
{
    // A pack's image goes to the pack of that name as it is now; the pack being created keeps
    // its own in the caller's record.
    short index = packIndex;

    // The job's index may be stale by now, so the name decides, and a result for a pack that was
    // removed or renamed meanwhile is dropped.
    if (packName.isNotEmpty())
    {
        const juce::ScopedLock sl (catalogue.getLock());
        index = (short) getPackIndex (packName);

        if (index < 0)
            return;

        catalogue.setPackImage (index, imageName, image);
    }
    else if (forNewPack != nullptr)
    {
        forNewPack ({ imageName, image });
    }

    host.notifyPackImageChanged (index);

    // A pack being created has a negative index and is not in the catalogue yet, so there is
    // nothing to save.
    if (index >= 0)
        host.saveLibrary();
}

// Moves a preset to a pack. An imported preset's key contains the pack name, so its file moves
// first, and a failed move returns before any pack has changed. Other presets keep their key and
// file.
void TQPackCatalogue::assignPresetToPack (juce::String key, short packIndex)
{
    juce::String targetName;

    {
        const juce::ScopedLock sl (catalogue.getLock());

        if (packIndex < 0 || packIndex >= (short) catalogue.getNumPacks())
            return;

        targetName = catalogue.getPack (packIndex).name;
    }

    auto newKey = key;

    if (key.startsWithChar ('I'))
    {
        const auto display = TQPresetFolders::getPresetDisplayName (key);
        newKey = "I" + targetName + "/" + display;

        // An imported preset already in the target keeps its key; without this test its own file
        // would count as a taken place.
        if (newKey != key)
        {
            const auto from = folders.getPresetFile (key);
            const auto to = folders.getPresetFile (newKey);

            // A file that cannot be moved, or whose place is taken, stays where it is.
            if (from == juce::File() || to == juce::File() || to.exists()
                || ! to.getParentDirectory().createDirectory().wasOk() || ! from.moveFileTo (to))
                return;
        }
    }

    {
        const juce::ScopedLock sl (catalogue.getLock());

        // Removing before adding leaves the preset in one pack at most. The target is then found
        // by name, as the lock was free during the file move.
        catalogue.removePresetFromAllPacks (key);

        const int index = getPackIndex (targetName);

        if (index >= 0)
            catalogue.addPresetToPack (index, newKey);
    }

    // Follows last, when both the file and the pack already use the new key.
    if (newKey != key)
        host.followPresetKey (key, newKey);
}
