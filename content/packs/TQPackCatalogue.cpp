#include "TQPackCatalogue.h"

#include "TQRegularFileInput.h"

#include "TQPaths.h"
#include "TQPresetFolders.h"
#include "TQPresetManager.h"
#include "TQSession.h"

//==============================================================================
class TQPackCatalogue::CreateImageJob : public juce::ThreadPoolJob
{
public:
    CreateImageJob (std::weak_ptr<Alive> a, TQSessionServices& s, short index, juce::String packName, juce::File chosen,
                    juce::Image img, ImageReceiver receiver, juce::File cache, float edge)
        : juce::ThreadPoolJob ("create-pack-image"), alive (std::move (a)), session (s), packIndex (index),
          name (std::move (packName)), chosenFile (std::move (chosen)), image (std::move (img)), forNewPack (std::move (receiver)),
          imageCacheFolder (std::move (cache)), maxEdge (edge)
    {
    }

    JobStatus runJob() override
    {
        if (! image.isValid())
            if (auto in = TQRegularFileInput::open (chosenFile, TQRegularFileInput::maxImageFileBytes))
                image = juce::ImageFileFormat::loadFrom (*in);

        if (! image.isValid() || image.getWidth() <= 0 || image.getHeight() <= 0)
            return fail();

        const float scale = juce::jmin (maxEdge / (float) image.getHeight(), maxEdge / (float) image.getWidth());
        auto base = TQPresetFolders::itemNameFrom (chosenFile.getFileNameWithoutExtension());

        if (base.isEmpty())
            base = "img";

        auto file = imageCacheFolder.getChildFile (base + ".png");

        if (file.exists())
            file = file.getNonexistentSibling (true);

        if (! file.isAChildOf (imageCacheFolder) || ! file.create().wasOk())
            return fail();

        const auto scaled = image.rescaled (juce::jmax (1, (int) ((float) image.getWidth() * scale)),
                                            juce::jmax (1, (int) ((float) image.getHeight() * scale)));
        bool written = false;

        {
            juce::FileOutputStream out (file);

            if (out.openedOk())
            {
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
    JobStatus fail()
    {
        session.getPopups().addPopupMessage (TQPopupType::imageLoadFailed, {});
        return jobHasFinished;
    }

    std::weak_ptr<Alive> alive;
    TQSessionServices& session;
    const short packIndex;
    const juce::String name;
    const juce::File chosenFile;
    juce::Image image;
    const ImageReceiver forNewPack;
    const juce::File imageCacheFolder;
    const float maxEdge;
};

//==============================================================================
TQPackCatalogue::TQPackCatalogue (TQPresetManager& p)
    : presets (p), alive (std::make_shared<Alive>())
{
    alive->owner = this;
}

TQPackCatalogue::~TQPackCatalogue()
{
    alive->owner = nullptr;
}

int TQPackCatalogue::getPackIndex (const juce::String& name) const
{
    const juce::ScopedLock sl (presets.contentLock);

    for (size_t i = 0; i < presets.packs.size(); ++i)
        if (presets.packs[i]->name.equalsIgnoreCase (name))
            return (int) i;

    return -1;
}

bool TQPackCatalogue::removePresetFromPack (const juce::String& packName, const juce::String& key)
{
    const juce::ScopedLock sl (presets.contentLock);
    const auto index = getPackIndex (packName);

    if (! juce::isPositiveAndBelow (index, (int) presets.packs.size()))
        return false;

    return presets.packs[(size_t) index]->presetKeys.erase (key) > 0;
}

bool TQPackCatalogue::addPack (std::unique_ptr<Pack>& pack)
{
    if (pack == nullptr || ! TQPresetFolders::isValidItemName (pack->name) || presets.imports.isNameReserved (pack->name))
        return false;

    {
        const juce::ScopedLock sl (presets.contentLock);
        auto& packs = presets.packs;
        size_t pos = 0;

        while (pos < packs.size() && packs[pos]->name.compareIgnoreCase (pack->name) < 0)
            ++pos;

        if (pos < packs.size() && packs[pos]->name.equalsIgnoreCase (pack->name))
            return false;

        presets.browser.setFolder (presets.getBrowserFolder(), (short) pos);
        packs.insert (packs.begin() + (std::ptrdiff_t) pos, std::move (pack));
    }

    presets.saveContent (presets.libraryFile);
    return true;
}

bool TQPackCatalogue::setCurrentPackName (const juce::String& name)
{
    const int selected = presets.getBrowserPackIndex();

    if (! TQPresetFolders::isValidItemName (name) || presets.imports.isNameReserved (name))
        return false;

    juce::String oldName;
    std::vector<juce::String> movedKeys;

    {
        const juce::ScopedLock sl (presets.contentLock);
        auto& packs = presets.packs;

        if (selected < 0 || selected >= (int) packs.size() || getPackIndex (name) >= 0)
            return false;

        oldName = packs[(size_t) selected]->name;

        // The preset folder goes with the name, and with it the keys of the imported presets.
        const auto& imported = presets.folders.importedFolder;
        const auto oldFolder = imported.getChildFile (oldName);
        const auto newFolder = imported.getChildFile (name);

        if (! newFolder.isAChildOf (imported) || newFolder.exists())
            return false;

        if (oldFolder.isDirectory() && oldFolder.isAChildOf (imported) && ! oldFolder.moveFileTo (newFolder))
            return false;

        auto& pack = *packs[(size_t) selected];
        std::set<juce::String> keys;

        for (auto& key : pack.presetKeys)
        {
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

        pack.presetKeys = std::move (keys);
        pack.name = name;

        auto record = std::move (packs[(size_t) selected]);
        packs.erase (packs.begin() + selected);
        size_t pos = 0;

        while (pos < packs.size() && packs[pos]->name.compareIgnoreCase (name) < 0)
            ++pos;

        packs.insert (packs.begin() + (std::ptrdiff_t) pos, std::move (record));
        presets.browser.setFolder (presets.getBrowserFolder(), (short) pos);
    }

    for (auto& key : movedKeys)
        followKey (key, "I" + name + "/" + TQPresetFolders::getPresetDisplayName (key));

    presets.listeners.call ([] (TQPresetManager::Listener& l) { l.presetBrowserFolderChanged(); });
    presets.saveContent (presets.libraryFile);
    return true;
}

void TQPackCatalogue::followKey (const juce::String& oldKey, const juce::String& newKey)
{
    {
        const juce::ScopedLock sl (presets.contentLock);

        if (presets.favorites.erase (oldKey) > 0)
            presets.favorites.insert (newKey);

        presets.index.renameSmart (oldKey, newKey);
    }

    if (const auto filing = presets.index.getFiling (oldKey))
    {
        presets.unindexPreset (oldKey, filing->first, filing->second);
        presets.indexPreset (newKey, filing->first, filing->second);
    }

    if (presets.getCurrentPresetKey() == oldKey)
    {
        presets.browser.setCurrentKey (newKey);
        presets.listeners.call ([this] (TQPresetManager::Listener& l) { l.currentPresetChanged (presets.getCurrentPresetKey()); });
    }

    if (presets.getPendingPresetKey() == oldKey)
        presets.setPendingKey (newKey);

    if (presets.files.preloadedPresetKey == oldKey)
        presets.files.preloadedPresetKey = newKey;
}

void TQPackCatalogue::removePack (const juce::String& packName, bool deleteUserPresets, bool deleteSamples)
{
    int index = getPackIndex (packName);

    if (index < 0)
        return;

    Pack copy;
    {
        const juce::ScopedLock sl (presets.contentLock);
        const auto& p = *presets.packs[(size_t) index];
        copy.name = p.name;
        copy.samplesFolder = p.samplesFolder;
        copy.image.first = p.image.first;
        copy.presetKeys = p.presetKeys;
    }

    for (auto& key : copy.presetKeys)
        if (key.startsWithChar ('I') || deleteUserPresets)
            presets.deletePreset (key, true, true);

    // Only the pack's own folders, and only names that stay inside their parents.
    const auto& imported = presets.folders.importedFolder;
    const auto presetFolder = imported.getChildFile (TQPresetFolders::itemNameFrom (copy.name));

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
        const auto& cache = presets.folders.imageCacheFolder;
        const auto imageFile = cache.getChildFile (copy.image.first + ".png");

        if (imageFile.isAChildOf (cache))
            imageFile.deleteFile();
    }

    {
        const juce::ScopedLock sl (presets.contentLock);
        index = getPackIndex (copy.name);

        if (index >= 0)
            presets.packs.erase (presets.packs.begin() + index);

        if (presets.getBrowserPackIndex() >= (int) presets.packs.size())
            presets.browser.setFolder (presets.getBrowserFolder(), -1);
    }

    presets.listeners.call ([] (TQPresetManager::Listener& l)
    {
        l.presetBrowserFolderChanged();
        l.packsChanged();
    });

    presets.saveContent (presets.libraryFile);
}

void TQPackCatalogue::setPackImage (short packIndex, const juce::File& chosenFile, const juce::Image& image,
                                    ImageReceiver forNewPack)
{
    juce::String packName;

    if (packIndex >= 0)
    {
        const juce::ScopedLock sl (presets.contentLock);

        if (packIndex >= (short) presets.packs.size())
            return;

        packName = presets.packs[(size_t) packIndex]->name;
    }

    if (chosenFile.existsAsFile() || image.isValid())
    {
        presets.manager.getThreadPool().addJob (new CreateImageJob (alive, presets.manager, packIndex, packName, chosenFile, image,
                                                                    packIndex < 0 ? std::move (forNewPack) : ImageReceiver(),
                                                                    presets.folders.imageCacheFolder, presets.packImageSize),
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

    if (packName.isNotEmpty())
    {
        const juce::ScopedLock sl (presets.contentLock);
        index = (short) getPackIndex (packName);

        if (index < 0)
            return;

        presets.packs[(size_t) index]->image = { imageName, image };
    }
    else if (forNewPack != nullptr)
    {
        forNewPack ({ imageName, image });
    }

    presets.listeners.call (&TQPresetManager::Listener::packImageChanged, index);

    if (index >= 0)
        presets.saveContent (presets.libraryFile);
}

void TQPackCatalogue::assignPresetToPack (juce::String key, short packIndex)
{
    juce::String targetName;

    {
        const juce::ScopedLock sl (presets.contentLock);

        if (packIndex < 0 || packIndex >= (short) presets.packs.size())
            return;

        targetName = presets.packs[(size_t) packIndex]->name;
    }

    auto newKey = key;

    if (key.startsWithChar ('I'))
    {
        const auto display = TQPresetFolders::getPresetDisplayName (key);
        newKey = "I" + targetName + "/" + display;

        if (newKey != key)
        {
            const auto from = presets.getPresetFile (key);
            const auto to = presets.getPresetFile (newKey);

            // A file that cannot be moved, or whose place is taken, stays where it is.
            if (from == juce::File() || to == juce::File() || to.exists()
                || ! to.getParentDirectory().createDirectory().wasOk() || ! from.moveFileTo (to))
                return;
        }
    }

    {
        const juce::ScopedLock sl (presets.contentLock);

        for (auto& p : presets.packs)
            p->presetKeys.erase (key);

        const int index = getPackIndex (targetName);

        if (index >= 0)
            presets.packs[(size_t) index]->presetKeys.insert (newKey);
    }

    if (newKey != key)
        followKey (key, newKey);
}
