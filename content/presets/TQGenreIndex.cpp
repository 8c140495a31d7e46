/*
 * Files preset keys under a level and up to three genre tags, and draws random presets from those
 * filings. The filings sit behind a pointer that several indexes can share: reads go through
 * filed, and the first change to a shared snapshot moves this index to a copy of its own. A roll
 * turns the selected tags and target level into a request, candidatesFor finds or builds its key
 * list, and the drawn keys wait in a queue until takePickedPreset hands them out. The private
 * helpers, among them the methods ending in Locked, expect the caller to hold the index's lock.
 */
#include "TQGenreIndex.h"

#include "TQGenres.h"

#include <algorithm>
#include <cmath>
#include <mutex>

namespace
{
    // Bounds both the index's own candidate cache and the one stored with a shared snapshot; a
    // full cache is emptied as a whole rather than entry by entry.
    constexpr size_t candidateCacheLimit = 100;
}

TQGenreIndex::Tags TQGenreIndex::checkedTags (Tags tags) noexcept
{
    // A number past the genre table becomes an empty slot, so later lookups by tag stay inside the
    // table.
    for (auto& t : tags)
        if (t >= TQGenres::genreNames.size() && t != emptyTagSlot)
            t = emptyTagSlot;

    return tags;
}

bool TQGenreIndex::sameTagsInAnyOrder (Tags a, Tags b)
{
    // The arrays are copies, so sorting them leaves the caller's slots alone: {3, 0, 7} equals {7,
    // 3, 0}.
    std::sort (a.begin(), a.end());
    std::sort (b.begin(), b.end());
    return a == b;
}

std::uint8_t TQGenreIndex::levelForComplexity (int percent) noexcept
{
    // Rounding up keeps level 0 for 0 percent alone: 1 to 20 give level 1, 21 gives ceil (1.05) =
    // 2, and 100 gives 5.
    const float level = std::ceil ((float) juce::jlimit (0, 100, percent) * 5.0f / 100.0f);
    return (std::uint8_t) juce::jlimit (0, 5, (int) level);
}

//==============================================================================
TQGenreIndex::FiledTags TQGenreIndex::filedTags (const Tags& tags)
{
    // Reduces the three slots to the distinct tags a key is filed under. Tag 0 counts only when it
    // stands in the last slot and the first two hold no genre: {0, 0, 0} gives {0}, while {4, 0,
    // 4} gives {4}. The result can be empty, for example when all slots are empty ones.
    FiledTags result;

    auto add = [&result] (std::uint8_t t)
    {
        if (std::find (result.begin(), result.end(), t) == result.end())
            result.tags[result.count++] = t;
    };

    auto isNone = [] (std::uint8_t t) { return t == 0 || t == emptyTagSlot; };

    for (size_t i = 0; i < 3; ++i)
    {
        const auto t = tags[i];

        if (t == emptyTagSlot || t >= TQGenres::genreNames.size())
            continue;

        if (t != 0)
            add (t);
        else if (i == 2 && isNone (tags[0]) && isNone (tags[1]))
            add (0);
    }

    return result;
}

//==============================================================================
struct TQGenreIndex::FiledPresets
{
    FiledPresets() = default;

    /** The filings alone: the copy is for the one index that changes them. */
    FiledPresets (const FiledPresets& other)
        : presetIndex (other.presetIndex), indexedKeys (other.indexedKeys)
    {
    }

    // Level to tag to keys. A key with several tags stands in several sets, and emptied sets and
    // levels are taken out, because the picker treats an existing level as one that has keys.
    std::map<std::uint8_t, TagSets> presetIndex;
    std::map<juce::String, Filing> indexedKeys;   // what each filed key was filed with

    // While shared, the filings never change, and the picker's candidates of a request are
    // the same for every index that reads them: the first to ask builds them for all.
    mutable std::mutex candidatesLock;
    mutable std::unordered_map<PickRequest, Candidates, PickRequestHash> candidates;   // under candidatesLock
};

TQGenreIndex::TQGenreIndex()
    : ownFilings (std::make_shared<FiledPresets>())
{
    // Both pointers name one object while this index may write to it. A null ownFilings means that
    // the filings are shared and must be copied before a change; filed stays valid for reading
    // either way.
    filed = ownFilings;
}

TQGenreIndex::~TQGenreIndex() = default;

// May point filed at a new copy, so references and iterators taken from the old filings must not
// be used after this call.
TQGenreIndex::FiledPresets& TQGenreIndex::editableFilings()
{
    // A shared snapshot is never changed: the first change works on a copy of it.
    if (ownFilings == nullptr)
    {
        ownFilings = std::make_shared<FiledPresets> (*filed);
        filed = ownFilings;
    }

    return *ownFilings;
}

TQGenreIndex::SharedFilings TQGenreIndex::shareFilings()
{
    const juce::ScopedLock sl (lock);
    // Giving up ownership freezes the filings: the next change here goes to a copy, and whoever
    // received the snapshot keeps reading the old content.
    ownFilings.reset();
    return filed;
}

void TQGenreIndex::fileFrom (const SharedFilings& filings)
{
    if (filings == nullptr)
        return;

    const juce::ScopedLock sl (lock);

    // Only an index without filings can take over the snapshot pointer. Otherwise the keys are
    // filed one by one, and the snapshot's filing replaces a different one held for the same key.
    if (! filed->indexedKeys.empty())
    {
        for (auto& [key, filing] : filings->indexedKeys)
            indexLocked (key, filing.first, filing.second);

        return;
    }

    filed = filings;
    ownFilings.reset();

    // Taking over the pointer bypasses indexLocked, so the tags are registered here; emplace
    // leaves the selection of a tag already known as it was.
    for (auto& level : filed->presetIndex)
        for (auto& tag : level.second)
            genreTags.emplace (tag.first, false);

    candidateCache.clear();
}

bool TQGenreIndex::sharesFilingsWith (const TQGenreIndex& other) const
{
    // One lock at a time: two indexes asking this of each other never wait for each other.
    auto sharedOf = [] (const TQGenreIndex& i)
    {
        const juce::ScopedLock sl (i.lock);
        return i.ownFilings == nullptr ? i.filed : SharedFilings();
    };

    // An index that still owns its filings reports null, so it counts as sharing with nobody, even
    // if its content is equal.
    const auto mine = sharedOf (*this);
    return mine != nullptr && mine == sharedOf (other);
}

void TQGenreIndex::indexPreset (const juce::String& key, std::uint8_t level, const Tags& tags)
{
    const juce::ScopedLock sl (lock);
    indexLocked (key, level, tags);
}

// Needs the lock held. Level 0 means unfiled: an existing filing of the key is removed and no new
// one is made.
void TQGenreIndex::indexLocked (const juce::String& key, std::uint8_t level, const Tags& tags)
{
    level = juce::jmin (level, maxLevel);

    // One filing per key: a key filed differently before leaves its old place. A key past
    // the last one filed (a start files the catalogue's sorted record) is not filed yet.
    auto lastOrLowerBound = [&key] (auto& keys)
    {
        // The result is a place, not a match: with keys a and c, asking for b returns c, so the
        // callers compare the key before using it. Asking for d returns the end without a search.
        return ! keys.empty() && keys.rbegin()->first < key ? keys.end() : keys.lower_bound (key);
    };

    {
        const auto& keys = filed->indexedKeys;
        const auto it = lastOrLowerBound (keys);

        if (it != keys.end() && it->first == key)
        {
            // A copy, because unindexLocked erases this entry and may first move filed to another
            // object; a reference would not survive that.
            const auto previous = it->second;

            if (previous.first == level && previous.second == tags)
            {
                // Filed so already: only the genre tags may need it again (a rescan files
                // every key afresh after taking them).
                for (auto tag : filedTags (tags))
                    genreTags.emplace (tag, false);

                candidateCache.clear();
                return;
            }

            unindexLocked (key, previous.first, previous.second);
        }
    }

    if (level == 0)
        return;

    auto& own = editableFilings();
    auto& levelEntry = own.presetIndex[level];

    // Keys filed in order (a start files the catalogue's sorted record) go in at the end.
    for (auto tag : filedTags (tags))
    {
        auto& keys = levelEntry[tag];
        // The end is just a hint: a key out of order still lands in its sorted place, only with a
        // longer search, and one already there is not added twice.
        keys.emplace_hint (keys.end(), key);
        genreTags.emplace (tag, false);
    }

    // Empty here means that the lookup above created the level and the tags gave nothing to file.
    // It is removed again, and the key gets no record.
    if (levelEntry.empty())
    {
        own.presetIndex.erase (level);
    }
    else
    {
        // Looked up afresh, since the removal of the old filing or the copy of a snapshot may have
        // replaced the map searched above.
        auto it = lastOrLowerBound (own.indexedKeys);

        if (it != own.indexedKeys.end() && it->first == key)
            it->second = { level, tags };
        else
            own.indexedKeys.emplace_hint (it, key, Filing { level, tags });
    }

    // Cached lists were built from the filings as they were before this change.
    candidateCache.clear();
}

void TQGenreIndex::unindexPreset (const juce::String& key, std::uint8_t level, const Tags& tags)
{
    const juce::ScopedLock sl (lock);
    unindexLocked (key, level, tags);
}

// Needs the lock held, and the level and tags the key was filed with: its record goes only when
// both match exactly, slot order included.
void TQGenreIndex::unindexLocked (const juce::String& key, std::uint8_t level, const Tags& tags)
{
    level = juce::jmin (level, maxLevel);

    if (level == 0 || filed->presetIndex.empty())
        return;

    // Nothing to take out leaves a shared snapshot shared.
    {
        const auto levelIt = filed->presetIndex.find (level);
        // Looks for the key both in the tag sets and in its record, as either one alone is reason
        // enough to make the copy.
        bool held = false;

        if (levelIt != filed->presetIndex.end())
            for (auto tag : filedTags (tags))
                if (auto tagIt = levelIt->second.find (tag); tagIt != levelIt->second.end() && tagIt->second.count (key) > 0)
                    held = true;

        const auto keyIt = filed->indexedKeys.find (key);

        if (keyIt != filed->indexedKeys.end() && keyIt->second.first == level && keyIt->second.second == tags)
            held = true;

        if (! held)
        {
            candidateCache.clear();
            return;
        }
    }

    auto& own = editableFilings();
    auto& presetIndex = own.presetIndex;
    auto levelIt = presetIndex.find (level);

    if (levelIt != presetIndex.end())
    {
        auto& levelEntry = levelIt->second;

        for (auto tag : filedTags (tags))
        {
            auto tagIt = levelEntry.find (tag);

            if (tagIt == levelEntry.end())
                continue;

            tagIt->second.erase (key);

            if (tagIt->second.empty())
            {
                // The empty set has to go before the other levels are asked, or this level would
                // still count as holding the tag. A tag that no level holds any more leaves the
                // genre list, and its selected state goes with it.
                levelEntry.erase (tagIt);

                const bool elsewhere = std::any_of (presetIndex.begin(), presetIndex.end(),
                                                    [tag] (const auto& l) { return l.second.count (tag) > 0; });

                if (! elsewhere)
                    genreTags.erase (tag);
            }
        }

        // The reference levelEntry ends here; nothing below uses it.
        if (levelEntry.empty())
            presetIndex.erase (levelIt);
    }

    auto it = own.indexedKeys.find (key);

    if (it != own.indexedKeys.end() && it->second.first == level && it->second.second == tags)
        own.indexedKeys.erase (it);

    candidateCache.clear();
}

std::optional<TQGenreIndex::Filing> TQGenreIndex::getFiling (const juce::String& key) const
{
    const juce::ScopedLock sl (lock);
    auto it = filed->indexedKeys.find (key);

    if (it == filed->indexedKeys.end())
        return std::nullopt;

    return it->second;
}

std::vector<std::pair<juce::String, TQGenreIndex::Filing>>
TQGenreIndex::getFilingsWhereNot (const std::function<bool (const juce::String&)>& present) const
{
    std::vector<std::pair<juce::String, Filing>> result;
    const juce::ScopedLock sl (lock);

    // The callback runs with the lock held, so it must not change this index or wait for a thread
    // that needs it.
    for (auto& entry : filed->indexedKeys)
        if (! present (entry.first))
            result.push_back (entry);

    return result;
}

void TQGenreIndex::adopt (TQGenreIndex& other)
{
    const juce::ScopedLock sl (lock);
    const juce::ScopedLock so (other.lock);

    // The tag list comes from the other index, the selection from this one where both know the
    // tag: {2: on, 5: off} here and {2: off, 9: off} there give {2: on, 9: off}.
    auto tags = std::move (other.genreTags);

    for (auto& [tag, selected] : tags)
        if (auto it = genreTags.find (tag); it != genreTags.end())
            selected = it->second;

    genreTags = std::move (tags);
    // Ownership moves along with the filings: if the other index was only reading a snapshot, its
    // ownFilings is null and this index becomes a reader too. The other one is left with fresh,
    // empty filings, so its filed is not null afterwards.
    filed = std::exchange (other.filed, {});
    ownFilings = std::exchange (other.ownFilings, std::make_shared<FiledPresets>());
    other.filed = other.ownFilings;
    smartPresets = std::move (other.smartPresets);
    candidateCache.clear();
}

std::set<juce::String> TQGenreIndex::getIndexedKeys (std::uint8_t level, std::uint8_t tag) const
{
    const juce::ScopedLock sl (lock);
    auto l = filed->presetIndex.find (level);

    if (l == filed->presetIndex.end())
        return {};

    auto t = l->second.find (tag);
    return t == l->second.end() ? std::set<juce::String>() : t->second;
}

int TQGenreIndex::getNumIndexEntries() const
{
    const juce::ScopedLock sl (lock);
    int n = 0;

    // Counts entries, not presets: a key filed under two tags adds two.
    for (auto& l : filed->presetIndex)
        for (auto& t : l.second)
            n += (int) t.second.size();

    return n;
}

//==============================================================================
std::map<std::uint8_t, bool> TQGenreIndex::getGenreTags() const
{
    const juce::ScopedLock sl (lock);
    return genreTags;
}

std::map<std::uint8_t, bool> TQGenreIndex::takeGenreTags()
{
    const juce::ScopedLock sl (lock);
    // Leaves no tags behind, so filing the keys again registers just the tags still in use. The
    // returned map is what restoreGenreSelection needs afterwards to bring the selection back.
    return std::exchange (genreTags, {});
}

bool TQGenreIndex::restoreGenreSelection (const std::map<std::uint8_t, bool>& oldTags)
{
    const juce::ScopedLock sl (lock);

    for (auto& [tag, selected] : oldTags)
    {
        auto it = genreTags.find (tag);

        // A selected tag that no longer has presets is dropped rather than added again.
        if (selected && it != genreTags.end())
            it->second = true;
    }

    // True when the tags or their selection differ from the old map, for example when a tag has
    // appeared or gone.
    return genreTags != oldTags;
}

int TQGenreIndex::getNumSelectedGenreTags() const
{
    const juce::ScopedLock sl (lock);
    int selected = 0;

    for (auto& entry : genreTags)
        selected += entry.second ? 1 : 0;

    return selected;
}

bool TQGenreIndex::setGenreTagSelected (std::uint8_t tag, bool on)
{
    const juce::ScopedLock sl (lock);
    bool anySelected = false;
    auto it = genreTags.find (tag);

    // An unknown tag is not added. The result tells whether any tag at all is selected now, not
    // whether this call changed something.
    if (it != genreTags.end())
        it->second = on;

    for (auto& entry : genreTags)
        anySelected |= entry.second;

    candidateCache.clear();
    return anySelected;
}

void TQGenreIndex::clearGenreSelection()
{
    const juce::ScopedLock sl (lock);

    for (auto& entry : genreTags)
        entry.second = false;

    candidateCache.clear();
}

//==============================================================================
size_t TQGenreIndex::PickRequestHash::operator() (const PickRequest& r) const noexcept
{
    size_t h = (size_t) r.level * 31u + (r.aiActive ? 7u : 0u) + (r.soundsOnly ? 13u : 0u);

    for (auto t : r.tags)
        h = h * 131u + t;

    return h;
}

// Collects pointers to the key sets of one level, so they hold only while the lock is held and the
// filings stay unchanged. Without aiActive the selected tags are ignored and all sets of the level
// are taken; a level that does not exist adds nothing.
void TQGenreIndex::collectLevelCandidates (std::uint8_t level, const std::vector<std::uint8_t>& selected, bool aiActive,
                                           std::vector<const std::set<juce::String>*>& out) const
{
    auto l = filed->presetIndex.find (level);

    if (l == filed->presetIndex.end())
        return;

    if (! aiActive)
    {
        for (auto& t : l->second)
            out.push_back (&t.second);

        return;
    }

    for (auto tag : selected)
    {
        auto t = l->second.find (tag);

        if (t != l->second.end())
            out.push_back (&t->second);
    }
}
// Builds the key list of a request in two stages: first the sets nearest to the target level, then
// sets from neighbouring levels while there are fewer than six keys. With soundsOnly the second
// stage is left out, and together with aiActive the target level plays no part.
std::vector<juce::String> TQGenreIndex::buildCandidates (const PickRequest& request) const
{
    std::vector<const std::set<juce::String>*> sets;
    std::vector<std::uint8_t> levels;

    for (auto& l : filed->presetIndex)
        levels.push_back (l.first);

    const int target = request.level;
    auto countKeys = [&sets]
    {
        size_t n = 0;

        for (auto* s : sets)
            n += s->size();

        return n;
    };

    // The levels are ascending because they come from a map. This finds the first at or above the
    // target: for levels 1, 3, 5 and target 4 it is index 2, level 5.
    const auto upper = std::lower_bound (levels.begin(), levels.end(), (std::uint8_t) target);
    const bool hasUpper = upper != levels.end();
    const int upperIndex = (int) (upper - levels.begin());

    if (request.soundsOnly && request.aiActive)
    {
        for (auto level : levels)
            collectLevelCandidates (level, request.tags, true, sets);
    }
    else
    {
        if (request.aiActive)
        {
            // Probing order over the list of existing levels: the nearest at or above the
            // target, then alternately one lower and one higher.
            std::vector<int> order;
            const int n = (int) levels.size();

            if (hasUpper)
            {
                order.push_back (upperIndex);

                // Levels 1, 2, 4, 5 with target 3 are probed as 4, 2, 5, 1. The bounds checks let
                // one side run out while the other goes on, and each level enters once, so the
                // loop ends.
                for (int step = 1; (int) order.size() < n; ++step)
                {
                    if (upperIndex - step >= 0)       order.push_back (upperIndex - step);
                    if (upperIndex + step < n)        order.push_back (upperIndex + step);
                }
            }
            else
            {
                // All levels lie below the target, so the highest is the nearest.
                for (int i = n - 1; i >= 0; --i)
                    order.push_back (i);
            }

            for (auto tag : request.tags)
            {
                for (int i : order)
                {
                    auto& entry = filed->presetIndex.at (levels[(size_t) i]);
                    auto t = entry.find (tag);

                    if (t != entry.end())
                    {
                        sets.push_back (&t->second);
                        // Each selected tag stops at its own nearest level, so two tags may take
                        // their keys from different levels.
                        break;
                    }
                }
            }
        }
        else if (! levels.empty())
        {
            std::uint8_t chosen;

            if (! hasUpper)
                chosen = levels.back();
            else if (upperIndex == 0)
                chosen = *upper;
            else
            {
                const int u = *upper;
                const int d = levels[(size_t) upperIndex - 1];
                // The lower level wins only when it is strictly nearer: for target 2, levels 1 and
                // 4 give 1, while levels 1 and 3 tie and give 3.
                chosen = (std::uint8_t) ((target - d < u - target) ? d : u);
            }

            collectLevelCandidates (chosen, {}, false, sets);
        }

        // Widening while few keys were found.
        if (! request.soundsOnly && ! levels.empty())
        {
            const int lowest = levels.front();
            const int highest = levels.back();

            // Steps outward from the target, lower side first, and counts again after each side so
            // that no further level is mixed in than needed. With levels 1 to 5 and target 3 it
            // tries 2, 4, 1, 5 and then stops, as both next steps lie outside.
            for (int i = 1; countKeys() < 6; ++i)
            {
                if (target - i >= lowest)
                {
                    collectLevelCandidates ((std::uint8_t) (target - i), request.tags, request.aiActive, sets);

                    if (countKeys() >= 6)
                        break;
                }

                if (target + i <= highest)
                {
                    collectLevelCandidates ((std::uint8_t) (target + i), request.tags, request.aiActive, sets);

                    if (countKeys() >= 6)
                        break;
                }

                if (target - (i + 1) < lowest && target + (i + 1) > highest)
                    break;
            }
        }
    }

    std::vector<juce::String> list;
    list.reserve (countKeys());

    // Keys are not made unique: one filed under two collected tags is listed twice and is drawn
    // twice as often.
    for (auto* s : sets)
        list.insert (list.end(), s->begin(), s->end());

    return list;
}

TQGenreIndex::Candidates TQGenreIndex::candidatesFor (const PickRequest& request)
{
    if (auto cached = candidateCache.find (request); cached != candidateCache.end())
        return cached->second;

    Candidates list;

    if (ownFilings == nullptr)
    {
        const auto& shared = *filed;
        // Held while the list is built, so another index asking for the same request waits and
        // then finds it. It is taken inside the index's own lock, and buildCandidates takes no
        // lock itself.
        const std::lock_guard<std::mutex> sl (shared.candidatesLock);
        auto it = shared.candidates.find (request);

        if (it == shared.candidates.end())
        {
            if (shared.candidates.size() >= candidateCacheLimit)
                shared.candidates.clear();

            it = shared.candidates.emplace (request, std::make_shared<const std::vector<juce::String>> (buildCandidates (request))).first;
        }

        list = it->second;
    }
    else
    {
        // These filings can still change, so the list goes only into this index's cache, which the
        // filing methods empty.
        list = std::make_shared<const std::vector<juce::String>> (buildCandidates (request));
    }

    if (candidateCache.size() >= candidateCacheLimit)
        candidateCache.clear();

    // The lists are shared pointers, so emptying a cache does not take a list away from a caller
    // still drawing from it.
    candidateCache.emplace (request, list);
    return list;
}

void TQGenreIndex::pickRandomPresets (std::uint8_t count, bool aiActive, bool soundsOnly, std::uint8_t targetLevel)
{
    const juce::ScopedLock sl (lock);

    // The queue only ever holds the keys of the roll being prepared.
    pickedPresets.clear();

    if (filed->presetIndex.empty())
        return;

    PickRequest request;
    request.level = juce::jmin (targetLevel, maxLevel);
    request.aiActive = aiActive;
    request.soundsOnly = soundsOnly;

    // The map yields the tags in ascending order, so the same selection makes the same request.
    // With aiActive and nothing selected there are no tags, the list stays empty and nothing is
    // queued.
    if (aiActive)
        for (auto& [tag, selected] : genreTags)
            if (selected)
                request.tags.push_back (tag);

    const auto candidates = candidatesFor (request);
    const auto* list = candidates.get();

    fewCandidates = list->size() < 4;

    // Remembers twice the roll's size: a roll of 8 avoids the last 16 picks. Trimming comes first
    // because an earlier roll may have been larger.
    const size_t historyLimit = 2u * count;

    while (recentPicks.size() > historyLimit)
        recentPicks.pop_front();

    if (list->empty())
        return;

    juce::Random rng;
    rng.setSeedRandomly();

    auto isRecent = [this] (const juce::String& k)
    {
        return std::find (recentPicks.begin(), recentPicks.end(), k) != recentPicks.end();
    };

    for (int n = 0; n < count; ++n)
    {
        juce::String key;
        bool found = false;

        // Ten tries to find a key not picked lately, counting those of this roll. After that any
        // key will do, so a list shorter than the history still fills the roll, with repeats.
        for (int draw = 0; draw < 10 && ! found; ++draw)
        {
            key = (*list)[(size_t) rng.nextInt ((int) list->size())];
            found = ! isRecent (key);
        }

        if (! found)
            key = (*list)[(size_t) rng.nextInt ((int) list->size())];

        if (key.isEmpty())
            continue;

        pickedPresets.push_back (key);
        recentPicks.push_back (key);

        if (recentPicks.size() > historyLimit)
            recentPicks.pop_front();
    }
}

juce::String TQGenreIndex::takePickedPreset()
{
    const juce::ScopedLock sl (lock);

    // An empty string means that the queue is used up; keys come out in the order they were drawn.
    if (pickedPresets.empty())
        return {};

    auto key = pickedPresets.front();
    pickedPresets.pop_front();
    return key;
}

bool TQGenreIndex::hasPickedPresets() const
{
    const juce::ScopedLock sl (lock);
    return ! pickedPresets.empty();
}

void TQGenreIndex::clearPickedPresets()
{
    const juce::ScopedLock sl (lock);
    pickedPresets.clear();
}

std::vector<juce::String> TQGenreIndex::getPickedPresets() const
{
    const juce::ScopedLock sl (lock);
    return { pickedPresets.begin(), pickedPresets.end() };
}

juce::String TQGenreIndex::getRandomSmartPreset (juce::Random& rng) const
{
    const juce::ScopedLock sl (lock);

    if (smartPresets.empty())
        return {};

    auto it = smartPresets.begin();
    // A set has no access by position, so the iterator walks to the drawn place, which is between
    // 0 and size - 1.
    std::advance (it, rng.nextInt ((int) smartPresets.size()));
    return *it;
}

//==============================================================================
std::set<juce::String> TQGenreIndex::getSmartPresets() const
{
    const juce::ScopedLock sl (lock);
    return smartPresets;
}

bool TQGenreIndex::isSmart (const juce::String& key) const
{
    const juce::ScopedLock sl (lock);
    return smartPresets.count (key) > 0;
}

bool TQGenreIndex::hasSmartPresets() const
{
    const juce::ScopedLock sl (lock);
    return ! smartPresets.empty();
}

void TQGenreIndex::setSmartPresets (std::set<juce::String> keys)
{
    const juce::ScopedLock sl (lock);
    smartPresets = std::move (keys);
}

bool TQGenreIndex::setSmart (const juce::String& key, bool on)
{
    const juce::ScopedLock sl (lock);

    // Returns false without touching the set when the key is already in the wanted state.
    if ((smartPresets.count (key) > 0) == on)
        return false;

    if (on)
        smartPresets.insert (key);
    else
        smartPresets.erase (key);

    return true;
}

bool TQGenreIndex::renameSmart (const juce::String& oldKey, const juce::String& newKey)
{
    const juce::ScopedLock sl (lock);

    // A key that was not smart does not make the new name smart.
    if (smartPresets.erase (oldKey) == 0)
        return false;

    smartPresets.insert (newKey);
    return true;
}

bool TQGenreIndex::removeSmart (const juce::String& key)
{
    const juce::ScopedLock sl (lock);
    return smartPresets.erase (key) > 0;
}
