/*
 * Follows names and images through the whole library, from the text filter over the save panel,
 * the list and the search to a pack file and back. Most results arrive through the message loop or
 * the thread pool, so each action is followed by a wait for its visible effect. The processor
 * lives for the whole test, while the editor can be closed and built again by calling SetUp once
 * more. File choosers and popups are answered in code.
 */
#include "TQAudioFixtures.h"
#include "TQBrowserPresetItem.h"
#include "TQEditor.h"
#include "TQFileNameFilter.h"
#include "TQPackHeader.h"
#include "TQMessageLoop.h"
#include "TQPresetRow.h"
#include "TQProcessor.h"
#include "TQTestPopups.h"
#include "TQUnicodeText.h"

#include <gtest/gtest.h>

// What the library panel takes from the user and from its own jobs: names of any script, from
// the keyboard to a pack and back, and images that arrive after the panel has gone.
namespace
{
using PresetItem = TQBrowserPresetItem;

struct LibraryInput : ::testing::Test
{
    // A static switch, so it must be set before a panel asks for a file and set back in TearDown
    // for the tests that follow. With it off, answerChooser stands in for the user's choice.
    LibraryInput()   { TQLibraryPanel::dialogsShown = false; }

    // Tests also call this to open a second editor. They reset the first one before, because the
    // new editor would otherwise be created while the old one still exists.
    void SetUp() override
    {
        // createEditor hands over ownership, so the pointer goes straight into the unique_ptr.
        editor.reset (dynamic_cast<TQEditor*> (processor.createEditor()));
        editor->setSize (1024, 768);
        editor->toggleOverlay (TQOverlay::library);
        tqtest::runMessageLoopFor (30);
    }

    void TearDown() override
    {
        // The editor goes before the processor it shows, and before dialogs are allowed again.
        editor.reset();
        TQLibraryPanel::dialogsShown = true;
    }

    TQManager& manager()              { return processor.getManager(); }
    TQPresetManager& presets()        { return manager().getPresetManager(); }
    TQLibraryPanel& library()         { return editor->getLibraryPanel(); }

    // insertTextAtCaret runs the field's input filter as typing does, while setText goes around
    // it. The field is therefore emptied with the one and filled with the other. The wait lets the
    // change notice reach its listeners.
    void type (juce::TextEditor& e, const juce::String& text)
    {
        e.setText ({}, false);
        e.insertTextAtCaret (text);
        tqtest::runMessageLoopFor (20);
    }

    juce::StringArray listedKeys()
    {
        juce::StringArray keys;
        auto& list = *library().presetList;

        for (int i = 0; i < list.getNumRows(); ++i)
            keys.add (list.getRow (i)->key);

        return keys;
    }

    /** The "Create New Pack +" row. */
    juce::TreeViewItem* newPackRow()
    {
        // The row stands behind the packs, so its index moves with their number; it is found by
        // its name instead.
        auto& packs = *library().packsItem;

        for (int i = 0; i < packs.getNumSubItems(); ++i)
            if (auto* row = dynamic_cast<PresetItem*> (packs.getSubItem (i)); row != nullptr && row->name == "Create New Pack +")
                return row;

        return nullptr;
    }

    void answer (TQPopupType type, int result)
    {
        // Taking the message away with a result is what answers it. The code that reacts may post
        // more work, hence the wait.
        tqtest::popupController (manager()).removePopupMessage (type, result);
        tqtest::runMessageLoopFor (20);
    }

    // Declared before the editor so that it is destroyed after it.
    TQProcessor processor { false };
    std::unique_ptr<TQEditor> editor;
};
} // namespace

TEST (UnicodeText, LettersOfAnyScriptPassAndSpecialCodePointsDoNot)
{
    // Combining marks count as letters here. Without them, words in many scripts and decomposed
    // accents would lose parts.
    const juce::juce_wchar letters[] = { 'a', 'Z', '7', 0xE9 /* é */, 0xF1 /* ñ */, 0x411 /* Б */, 0x3B1 /* α */,
                                         0x5D0 /* א */, 0x627 /* ا */, 0x915 /* क */, 0x9F13 /* 鼓 */, 0xAC00 /* 가 */,
                                         0x3042 /* あ */, 0x20000 /* CJK extension B */, 0x301 /* a combining acute */,
                                         0x93F /* a Devanagari vowel sign */, 0x663 /* an Arabic-Indic three */,
                                         0xFF21 /* a fullwidth A */, 0x2160 /* a Roman numeral one */ };
    // Besides symbols and spaces, this holds surrogates, noncharacters, private-use and unassigned
    // code points, a value past the end of Unicode, and invisible controls such as the one that
    // reverses text direction.
    const juce::juce_wchar others[] = { ' ', '.', '/', '\\', ':', '*', '?', '"', '<', '>', '|', 0x7F, 0x85, 0x9F,
                                        0xA0, 0x200B, 0x200E, 0x202E, 0x2028, 0x3000, 0xFEFF, 0xD800, 0xDFFF,
                                        0xE000, 0xF8FF, 0xFDD0, 0xFFFE, 0xFFFF, 0x1FFFF, 0xF0000, 0x10FFFD, 0x110000,
                                        0xD7 /* × */, 0x2014 /* — */, 0x20AC /* € */, 0x1F600 /* 😀 */, 0x1F941 /* 🥁 */,
                                        0xFF01 /* fullwidth ! */, 0xA9 /* © */, 0xB0 /* ° */, 0xBF /* ¿ */, 0x2022 /* • */,
                                        0xFE0F /* a variation selector */, 0x200D /* a zero-width joiner */, 0x378 /* unassigned */ };

    for (auto c : letters)
        EXPECT_TRUE (TQUnicodeText::isLetterOrDigit (c)) << std::hex << (int) c;

    for (auto c : others)
        EXPECT_FALSE (TQUnicodeText::isLetterOrDigit (c)) << std::hex << (int) c;

    // What the name fields keep: letters and digits of any script, space, "-", "_" and the
    // parentheses; symbols, other punctuation and emoji go.
    struct Case { const char* typed; const char* kept; };
    // Dropped characters leave no replacement, so the dash between two spaces leaves both of them.
    // The literals are split where a hex digit or a figure follows an escape, as in "\xb1" "ez":
    // the compiler would otherwise read the e as part of the escape.
    const Case cases[] = {
        { "Caf\xc3\xa9 N\xc3\xba\xc3\xb1" "ez \xd0\x91\xd0\xb0\xd1\x81 (2)/:*\xe2\x80\xae", "Caf\xc3\xa9 N\xc3\xba\xc3\xb1" "ez \xd0\x91\xd0\xb0\xd1\x81 (2)" },
        { "4\xc3\x97" "4 Beat", "44 Beat" },                                    // ×
        { "Intro \xe2\x80\x94 Outro", "Intro  Outro" },                        // —
        { "5\xe2\x82\xac Kit", "5 Kit" },                                      // €
        { "Happy\xf0\x9f\x98\x80", "Happy" },                                 // 😀
        { "Go\xef\xbc\x81", "Go" },                                            // fullwidth !
        { "Snare_01-b (old)", "Snare_01-b (old)" },
        { "a.b,c;d'e\"f!g?h#i%j&k+l=m@n[o]p{q}r~s`t^u$v", "abcdefghijklmnopqrstuv" },
        { "Cafe\xcc\x81", "Cafe\xcc\x81" },                                   // a combining accent stays
        { "\xe9\xbc\x93\xe7\xbb\x84 \xd9\xa3", "\xe9\xbc\x93\xe7\xbb\x84 \xd9\xa3" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (TQFileNameFilter::filter (juce::String (juce::CharPointer_UTF8 (c.typed))), juce::String (juce::CharPointer_UTF8 (c.kept))) << c.typed;
}

TEST_F (LibraryInput, NamesOfAnyScriptAreTypedSavedListedSearchedExportedAndImportedBack)
{
    const juce::String latinCyrillic (juce::CharPointer_UTF8 ("Caf\xc3\xa9 N\xc3\xba\xc3\xb1" "ez \xd0\x91\xd0\xb0\xd1\x81 (2)"));
    const juce::String cjk (juce::CharPointer_UTF8 ("\xe9\xbc\x93\xe7\xbb\x84 \xe3\x83\x89\xe3\x83\xa9\xe3\x83\xa0 \xea\xb0\x80"));
    const juce::String packName (juce::CharPointer_UTF8 ("\xd0\x9f\xd0\xb0\xd0\xba\xd0\xb5\xd1\x82 \xc3\x89t\xc3\xa9 \xe9\xbc\x93"));

    // Typed into the save panel and saved.
    auto& panel = library().savePanel;

    // One name mixes Latin and Cyrillic with digits and parentheses, the other Chinese, Japanese
    // and Korean.
    for (auto& name : { latinCyrillic, cjk })
    {
        SCOPED_TRACE (name);
        library().showSavePresetPanel (true);
        tqtest::settleUntil ([&] { return panel.isVisible(); });   // the panel fills in its offer as it opens
        ASSERT_TRUE (panel.isVisible());
        type (panel.getNameEditor(), name);
        EXPECT_EQ (panel.getNameEditor().getText(), name);
        panel.save();
        // The key is the folder's letter and the name, U for a user preset. Saving ends later than
        // the call, so the file is awaited.
        tqtest::settleUntil ([&] { return presets().getPresetFile ("U" + name).existsAsFile(); });
        EXPECT_TRUE (presets().getPresetFile ("U" + name).existsAsFile());
    }

    // Listed in the user folder.
    presets().setBrowserFolder (TQPresetManager::FolderId::User, 0);
    // The list is filled after the folder changes, so the first name is awaited before both are
    // checked.
    tqtest::settleUntil ([&] { return listedKeys().contains ("U" + latinCyrillic); });
    EXPECT_TRUE (listedKeys().contains ("U" + latinCyrillic)) << listedKeys().joinIntoString (", ");
    EXPECT_TRUE (listedKeys().contains ("U" + cjk)) << listedKeys().joinIntoString (", ");

    // Searched by a word of each script.
    for (auto& [word, found, other] : { std::tuple (juce::String (juce::CharPointer_UTF8 ("\xd0\x91\xd0\xb0\xd1\x81")), latinCyrillic, cjk),
                                        std::tuple (juce::String (juce::CharPointer_UTF8 ("N\xc3\xba\xc3\xb1" "ez")), latinCyrillic, cjk),
                                        std::tuple (juce::String (juce::CharPointer_UTF8 ("\xe9\xbc\x93\xe7\xbb\x84")), cjk, latinCyrillic) })
    {
        SCOPED_TRACE (word);
        type (library().searchBox.getEditor(), word);
        EXPECT_EQ (library().searchBox.getEditor().getText(), word);
        // The wildcard must be the typed word unchanged; a filter that dropped letters would
        // search for something else.
        EXPECT_EQ (presets().getPresetFilterWildcard(), word);
        tqtest::settleUntil ([&] { return listedKeys().contains ("U" + found); });
        EXPECT_TRUE (listedKeys().contains ("U" + found)) << listedKeys().joinIntoString (", ");
        EXPECT_FALSE (listedKeys().contains ("U" + other)) << listedKeys().joinIntoString (", ");
    }

    // An empty search, so the filter doesn't carry over into the rest of the test.
    type (library().searchBox.getEditor(), {});

    // A pack of both, named in a third mix of scripts, exported and imported back.
    auto pack = std::make_unique<TQPresetManager::Pack>();
    pack->name = TQFileNameFilter::filter (packName);
    // The chosen name consists of permitted characters, so the filter must hand it back whole. The
    // file name and the lookups below rely on that.
    ASSERT_EQ (pack->name, packName);
    pack->presetKeys = { "U" + latinCyrillic, "U" + cjk };
    ASSERT_TRUE (presets().addPack (pack));
    // The library goes to disk before the editor is rebuilt, and the new panel's tree then has a
    // row for the pack.
    ASSERT_TRUE (presets().saveContentNow (presets().getLibraryFile()));
    editor.reset();
    SetUp();

    tqtest::TempFolder temp;
    const auto target = temp.file (packName + ".tqpack");
    // Packs come first under this item, so row 0 is the one just added. The component must stay
    // alive as long as row is used.
    auto component = dynamic_cast<PresetItem&> (*library().packsItem->getSubItem (0)).createItemComponent();
    auto& row = dynamic_cast<PresetItem::PackComponent&> (*component);
    row.exportPack();
    library().answerChooser ({ juce::URL (target) });
    answer (TQPopupType::confirmFlacConversion, TQPopups::resultNo);
    // The file can exist while it is still being written, so the end of the job is awaited as
    // well.
    ASSERT_TRUE (tqtest::runMessageLoopUntil ([&] { return target.existsAsFile() && ! manager().getThreadPool().hasJobNamed ("export-pack"); }, 30000));

    presets().removePack (packName, false, false);
    // With the pack gone, finding it again below proves that the import brought it back.
    ASSERT_EQ (presets().getPackIndex (packName), -1);
    library().importPack();
    library().answerChooser ({ juce::URL (target) });
    ASSERT_TRUE (tqtest::runMessageLoopUntil ([&] { return presets().getPackIndex (packName) >= 0; }, 30000));

    const auto imported = presets().getPack (presets().getPackIndex (packName)).value();
    EXPECT_EQ (imported.name, packName);
    EXPECT_EQ (imported.presetKeys, (std::set<juce::String> { "I" + packName + "/" + latinCyrillic, "I" + packName + "/" + cjk }));

    for (auto& key : imported.presetKeys)
        EXPECT_TRUE (presets().getPresetFile (key).existsAsFile()) << key;
}

TEST_F (LibraryInput, AnImageForANewPackThatArrivesAfterTheEditorClosedWritesNowhere)
{
    tqtest::TempFolder temp;
    const auto picture = temp.file ("cover.png");
    {
        // The block closes the stream, so the picture is complete on disk before the header reads
        // it.
        juce::Image image (juce::Image::ARGB, 64, 64, true);
        juce::Graphics (image).fillAll (juce::Colours::orange);
        juce::FileOutputStream out (picture);
        ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (image, out));
    }

    ASSERT_NE (newPackRow(), nullptr);
    newPackRow()->setSelected (true, true);
    // An index below 0 means the form for a new pack: there is no pack yet to take the image, so
    // the header has to hold it.
    ASSERT_LT (presets().getBrowserPackIndex(), 0);
    library().packHeader->imageChosen (picture);

    // The job's result is posted to the message thread, which has not run since: the header
    // is gone before it arrives (the address build sees any write into it).
    editor.reset();
    // The job can finish without this thread; what it posted is still waiting in the queue.
    ASSERT_TRUE (tqtest::runMessageLoopUntil ([this] { return ! manager().getThreadPool().hasJobNamed ("create-pack-image"); }, 10000));
    bool delivered = false;
    // Messages run in the order they were posted, so once this one has run, the job's has too.
    juce::MessageManager::callAsync ([&delivered] { delivered = true; });   // after the job's own call
    ASSERT_TRUE (tqtest::runMessageLoopUntil ([&] { return delivered; }, 10000));

    // A new editor's header starts without it, and the next choice still arrives.
    SetUp();
    ASSERT_NE (newPackRow(), nullptr);
    newPackRow()->setSelected (true, true);
    auto& header = *library().packHeader;
    // The late result must not turn up in a header built afterwards.
    EXPECT_FALSE (header.pendingImage.second.isValid());
    header.imageChosen (picture);
    EXPECT_TRUE (tqtest::runMessageLoopUntil ([&] { return header.pendingImage.second.isValid(); }, 10000));
}
