/*
 * Holds the browser's search text, tags, folder and preset keys, and works out from them which
 * presets the list offers. getCandidates gathers the keys of the shown folder from the catalogue
 * and the genre index, and matchesFilter then judges a single key against the search text and
 * tags. The setters of the filter report whether anything changed, so a caller can tell an
 * unchanged filter from a new one. The current key has its own lock, separate from the catalogue
 * lock that getCandidates holds.
 */
#include "TQBrowserState.h"

#include "TQPresetCatalogue.h"
#include "TQPresetFolders.h"
#include "TQUnicodeText.h"

TQBrowserState::TQBrowserState (const juce::String& initialPresetKey)
    : currentKey (initialPresetKey)
{
}

bool TQBrowserState::setFilterWildcard (const juce::String& text)
{
    if (text == filterWildcard)
        return false;

    filterWildcard = text;
    return true;
}

bool TQBrowserState::setFilterTags (const Tags& tags)
{
    if (tags == filterTags)
        return false;

    filterTags = tags;
    return true;
}

void TQBrowserState::setFolder (FolderId f, short index)
{
    folder = f;
    packIndex = index;
}

bool TQBrowserState::matchesFilter (const juce::String& key, const TQGenreIndex& index) const
{
    if (filterWildcard.isNotEmpty())
    {
        // The search text is looked for in what the list shows: the preset's name, and
        // for an imported preset also its pack's, never in the key's folder prefix.
        const bool inName = TQUnicodeText::containsFolded (TQPresetFolders::getPresetDisplayName (key), filterWildcard);
        // An imported key is an I, the pack name, a slash and the rest: "IDrums/Kick One" gives
        // "Drums" here.
        const bool inPack = key.startsWithChar ('I')
                            && TQUnicodeText::containsFolded (key.substring (1).upToFirstOccurrenceOf ("/", false, false), filterWildcard);

        if (! inName && ! inPack)
            return false;
    }

    if (filterTags == Tags { 0, 0, 0 })
        return true;

    // The tags the genre index filed the preset with: the list is rebuilt without
    // opening a preset file.
    const auto filing = index.getFiling (key);

    if (! filing)
        return false;

    const auto& tags = filing->second;

    // A zero is an unused search slot, and one shared tag is enough: a search for {3, 7, 0} finds
    // a preset filed with {7, 1, 0}.
    for (auto wanted : filterTags)
        if (wanted != 0 && std::find (tags.begin(), tags.end(), wanted) != tags.end())
            return true;

    return false;
}

std::vector<juce::String> TQBrowserState::getCandidates (const TQPresetCatalogue& catalogue, const TQGenreIndex& index) const
{
    // Held for the whole walk so the sets and packs cannot change under the iterators; the smart
    // case takes the index's lock inside it.
    const juce::ScopedLock sl (catalogue.getLock());
    std::vector<juce::String> keys;

    auto append = [&keys] (const std::set<juce::String>& s) { keys.insert (keys.end(), s.begin(), s.end()); };

    switch (folder.load())
    {
        case FolderId::All:
            append (catalogue.getFactoryPresets());
            append (catalogue.getUserPresets());

            for (int p = 0; p < catalogue.getNumPacks(); ++p)
                for (auto& k : catalogue.getPack (p).presetKeys)
                    if (k.startsWithChar ('I'))
                        keys.push_back (k);
            break;

        case FolderId::Factory:    append (catalogue.getFactoryPresets()); break;
        case FolderId::User:       append (catalogue.getUserPresets()); break;
        case FolderId::Favorites:  append (catalogue.getFavorites()); break;
        case FolderId::Smart:      append (index.getSmartPresets()); break;

        case FolderId::Pack:
        {
            // Read once, so the range check and the lookup use the same value; -1 or an index past
            // the last pack gives an empty list.
            const int i = packIndex.load();

            if (juce::isPositiveAndBelow (i, catalogue.getNumPacks()))
                append (catalogue.getPack (i).presetKeys);

            break;
        }

        default:
            break;
    }

    return keys;
}

juce::String TQBrowserState::getCurrentKey() const
{
    const juce::ScopedLock sl (keyLock);
    return currentKey;
}

void TQBrowserState::setCurrentKey (const juce::String& key)
{
    const juce::ScopedLock sl (keyLock);
    currentKey = key;
}

void TQBrowserState::setPendingKey (const juce::String& key)
{
    pendingKey = key;
    // The flag mirrors the key so that other threads can ask about a preview without touching the
    // string.
    previewing = key.isNotEmpty();
}

void TQBrowserState::keepStateBeforePreview (juce::MemoryBlock state, bool transportStopped)
{
    stateBeforePreview = std::move (state);
    stopTransportAfterPreview = transportStopped;
}
