/*
 * Tests the popup overlay from message to answer. addPopupMessage opens a popup or merges into an
 * open one, and a button, a key, a press on the dimmed area or removePopupMessage closes it and
 * passes a result to its callback. Texts, sizes and pixel colours are compared with fixed values,
 * and lifetimes are followed with safe pointers and shared tokens. Calls on the message thread
 * take effect at once, while those from a worker wait for the message loop; deletion of a closed
 * popup waits for it too.
 */
#include "TQMessageLoop.h"
#include "TQPopupController.h"
#include "TQJoiningThread.h"

#include <gtest/gtest.h>

#include <memory>
#include <thread>

namespace
{
/** A controller inside a parent of 1024 by 768, as the editor holds it. */
struct Overlay
{
    // Declared before the controller, so it is destroyed after it.
    juce::Component parent;
    TQPopupController popups;

    Overlay()
    {
        parent.setSize (1024, 768);
        // Adds the controller without making it visible. It shows itself when a message arrives
        // and hides again when the last popup closes, which the tests check through isVisible().
        parent.addChildComponent (popups);
        popups.setBounds (0, 0, 1024, 768);
    }

    // Takes the controller out of the parent while both are still whole, before the members are
    // destroyed.
    ~Overlay()   { parent.removeChildComponent (&popups); }
};

// Joins each button's caption with the result it gives, in the popup's own order, such as "YES=1"
// then "NO=0". The tables compare this text, so a changed order, caption or result fails alike.
juce::StringArray captions (const TQPopupController::Popup& p)
{
    juce::StringArray s;
    for (auto& [b, result] : p.getButtons())
        s.add (b->getButtonText() + "=" + juce::String (result));
    return s;
}
} // namespace

TEST (PopupDrawing, EveryKindHasItsTitleTextAndButtons)
{
    struct Row { TQPopupType kind; const char* title; const char* text; const char* buttons; };
    // Every row is given the text "T", but the message shows it just where the row does. For
    // missing samples it is not in the message, because the paths go to the list box. Cancel
    // buttons answer -1, which keeps them apart from NO, which answers 0.
    const Row rows[] = {
        { TQPopupType::presetSystemFailed, "Error", "Failed to create preset system on your drive.\r\nPlease contact support if the problem persists.", "OK=0" },
        { TQPopupType::packExists, "Error", "Pack with the following name already exists:\r\nT", "OK=0" },
        { TQPopupType::newerVersion, "Error", "Preset or plugin state was saved with the newer version of Tactera 4", "OK=0" },
        { TQPopupType::missingSamples, "Error", "The following audio samples are missing or invalid:", "OK=0" },
        { TQPopupType::plainError, "Error", "", "OK=0" },
        { TQPopupType::confirmPresetOverwrite, "Warning", "Preset with the following name already exists:\r\nT\r\nWould you like to overwrite it?", "YES=1 NO=0" },
        { TQPopupType::confirmPackRemove, "Warning", "The following pack will be removed from the library:\r\nT\r\nDelete imported samples and user presets added to this pack?",
          "DELETE IMPORTED SAMPLES + USER PRESETS=0 REMOVE ONLY PACK=1 CANCEL=-1" },
        { TQPopupType::confirmLibraryTransfer, "Warning", "Would you like to transfer content of the library folder to new location?\r\nThis action is recommended", "YES=1 NO=0 CANCEL=-1" },
        { TQPopupType::plainWarning, "Warning", "", "OK=0" },
        { TQPopupType::libraryTransferProgress, "Processing", "Transfering library content to new location", "CANCEL=-1" },
        { TQPopupType::packExportProgress, "Processing", "Exporting, please wait", "CANCEL=-1" },
    };

    for (auto& row : rows)
    {
        Overlay o;
        // The progress popups read their value through this pointer; the other kinds are given it
        // as well, so one call serves the whole table.
        double progress = 0.5;
        o.popups.addPopupMessage (row.kind, "T", {}, &progress);
        auto* p = o.popups.getTopPopup();
        ASSERT_NE (p, nullptr);
        EXPECT_EQ (TQPopupController::getTitle (row.kind), row.title);
        EXPECT_EQ (p->getMessage().getText(), juce::String (row.text)) << (int) row.kind;
        EXPECT_EQ (captions (*p).joinIntoString (" "), row.buttons) << (int) row.kind;
        EXPECT_EQ (p->getListBox() != nullptr, TQPopupController::hasListBox (row.kind));
        EXPECT_EQ (p->getProgressBar() != nullptr, TQPopupController::hasProgressBar (row.kind));
    }
}

TEST (PopupDrawing, PopupsAreCentredUnderTheTopMarginAndDrawnInTheirColours)
{
    Overlay o;
    o.popups.addPopupMessage (TQPopupType::presetLoadFailed, "Fa");
    auto* p = o.popups.getTopPopup();
    EXPECT_TRUE (o.popups.isVisible());
    // The popup is centred across: (1024 - 512) / 2 = 256. Down, the top 56 are kept free, leaving
    // 768 - 56 = 712; with a height of 213 the integer division gives (712 - 213) / 2 = 249, so y
    // is 56 + 249 = 305.
    EXPECT_EQ (p->getBounds().toString(), juce::Rectangle<int> (256, 56 + (712 - 213) / 2, 512, 213).toString());
    EXPECT_EQ (p->getTitleHeight(), 36);

    o.popups.addPopupMessage (TQPopupType::confirmPackRemove, "Pack");
    // The height follows the content: this kind comes out at 281 where the short message above
    // took 213.
    EXPECT_EQ (o.popups.getTopPopup()->getHeight(), 281);

    // p is still the first popup, which stays alive beneath the newer one and can be drawn by
    // itself.
    auto image = p->createComponentSnapshot (p->getLocalBounds());
    // Row 18 is the middle of the 36 high title bar.
    EXPECT_EQ (image.getPixelAt (20, 18).getARGB(), 0xff4d4f6au);   // title bar
    EXPECT_EQ (image.getPixelAt (5, 60).getARGB(), 0xff3b3c53u);                   // body
    // Row 213 - 36 = 177 has the title bar's colour again, not the body's.
    EXPECT_EQ (image.getPixelAt (5, 213 - 36).getARGB(), 0xff4d4f6au);             // the gap above the button row
}

TEST (PopupDrawing, ResultsComeFromButtonsKeysAndTheDimmedArea)
{
    struct Row { TQPopupType kind; const char* how; int expected; };
    // Escape and a press outside give the same answer. Where a popup has a CANCEL button, as the
    // library transfer has, that answer is -1 and not the 0 of its NO button.
    const Row rows[] = {
        { TQPopupType::confirmPresetDelete, "return", 1 },
        { TQPopupType::confirmPresetDelete, "escape", 0 },
        { TQPopupType::confirmPresetDelete, "outside", 0 },
        { TQPopupType::confirmLibraryTransfer, "return", 1 },
        { TQPopupType::confirmLibraryTransfer, "escape", -1 },
        { TQPopupType::confirmLibraryTransfer, "outside", -1 },
        { TQPopupType::confirmPackRemove, "outside", -1 },
        { TQPopupType::presetLoadFailed, "escape", 0 },
        { TQPopupType::packExportProgress, "outside", 999 },   // progress popups ignore the press
    };

    for (auto& row : rows)
    {
        Overlay o;
        // 999 is a result no button gives, so it stands for an unanswered popup. The call count
        // also catches a callback that runs twice.
        int result = 999, calls = 0;
        double progress = 0;
        o.popups.addPopupMessage (row.kind, "x", [&] (int r) { result = r; ++calls; }, &progress);
        auto* p = o.popups.getTopPopup();
        const juce::String how (row.how);

        if (how == "return")
            p->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
        else if (how == "escape")
            p->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
        else
        {
            // The press goes to the controller itself at (2, 2), near its top left corner and
            // clear of the centred popup.
            auto source = juce::Desktop::getInstance().getMainMouseSource();
            const juce::MouseEvent e (source, { 2.0f, 2.0f }, {}, 1.0f, 0, 0, 0, 0, &o.popups, &o.popups,
                                      juce::Time::getCurrentTime(), { 2.0f, 2.0f }, juce::Time::getCurrentTime(), 1, false);
            o.popups.mouseDown (e);
        }

        tqtest::settleUntil ([&] { return (result) == (row.expected); });
        EXPECT_EQ (result, row.expected) << (int) row.kind << " " << row.how;
        // An answered popup calls back exactly once and leaves the overlay hidden; an ignored
        // press does neither.
        EXPECT_EQ (calls, row.expected == 999 ? 0 : 1);
        EXPECT_EQ (o.popups.isVisible(), row.expected == 999);
    }
}

TEST (PopupDrawing, MissingSampleListsMergeByWholeLines)
{
    struct Row { std::vector<const char*> texts; const char* list; int popups; };
    // Texts are added one after the other to the same popup. In the second row the repeated
    // kick.wav is dropped, leaving two lines. In the third, kick.wav is contained in kick.wav.bak
    // but is still added, because whole lines are compared. An empty text adds no line, though it
    // does open a popup if none is there.
    const Row rows[] = {
        { { "/a/kick.wav", "/a/snare.wav" }, "/a/kick.wav\r\n/a/snare.wav", 1 },
        { { "/a/kick.wav", "/a/snare.wav", "/a/kick.wav" }, "/a/kick.wav\r\n/a/snare.wav", 1 },
        { { "/a/kick.wav.bak", "/a/kick.wav" }, "/a/kick.wav.bak\r\n/a/kick.wav", 1 },   // a part of a longer path is its own path
        { { "/a/kick.wav", "" }, "/a/kick.wav", 1 },
        { { "" }, "", 1 },
    };

    for (auto& row : rows)
    {
        Overlay o;
        for (auto* t : row.texts)
            o.popups.addPopupMessage (TQPopupType::missingSamples, t);

        EXPECT_EQ ((int) o.popups.getPopups().size(), row.popups);
        // The list box and the record show one path a line.
        EXPECT_EQ (o.popups.getTopPopup()->getListBox()->getText(), juce::String (row.list).replace ("\r\n", "\n"));
        // The merge also updates the stored message, so the record and the list box hold the same
        // text.
        EXPECT_EQ (o.popups.getMessages().getLast().text, juce::String (row.list).replace ("\r\n", "\n"));
    }

    Overlay o;   // an export list joins an open missing-samples popup, keeping its first callback
    int first = 0, second = 0;
    o.popups.addPopupMessage (TQPopupType::missingSamples, "/a", [&] (int) { ++first; });
    o.popups.addPopupMessage (TQPopupType::packExportMissingSamples, "/b", [&] (int) { ++second; });
    ASSERT_EQ (o.popups.getPopups().size(), 1u);
    EXPECT_EQ (o.popups.getTopPopup()->getListBox()->getText(), juce::String ("/a\n/b"));
    // The joined popup keeps the kind it was opened with, so it is closed as missingSamples. Its
    // first callback is answered; the one that came with the export list is not.
    o.popups.removePopupMessage (TQPopupType::missingSamples, 0);
    EXPECT_EQ (first, 1);
    EXPECT_EQ (second, 0);
}

TEST (PopupDrawing, TheFileListKeepsItsTextClearOfTheBoxEdge)
{
    Overlay o;
    o.popups.addPopupMessage (TQPopupType::missingSamples, "/home/user/Samples/kick.wav");
    auto* list = o.popups.getTopPopup()->getListBox();
    ASSERT_NE (list, nullptr);
    // Guards the scan below: a list squeezed to almost nothing would tell little about its
    // margins.
    ASSERT_GT (list->getWidth(), 40);

    const auto image = list->createComponentSnapshot (list->getLocalBounds(), true);
    // Bright pixels count as text. The scan covers the whole box and notes if one falls in the 7
    // leftmost columns or the 5 top rows.
    bool ink = false, inkNearEdge = false;

    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt (x, y).getPerceivedBrightness() > 0.5f)
            {
                ink = true;
                inkNearEdge = inkNearEdge || x < 7 || y < 5;
            }

    // Needed for the next check to mean something, as a blank box would also have no text near its
    // edge.
    EXPECT_TRUE (ink);
    EXPECT_FALSE (inkNearEdge);
}

TEST (PopupDrawing, RemoveClosesTheNewestOfItsKindOnly)
{
    Overlay o;
    // Records which popup's callback ran, and in what order.
    std::vector<int> closed;
    o.popups.addPopupMessage (TQPopupType::presetLoadFailed, "1", [&] (int) { closed.push_back (1); });
    o.popups.addPopupMessage (TQPopupType::presetLoadFailed, "2", [&] (int) { closed.push_back (2); });
    // Removing a kind that is not open does nothing: neither open popup is closed in its place.
    o.popups.removePopupMessage (TQPopupType::packExportProgress, 0);
    EXPECT_TRUE (closed.empty());
    o.popups.removePopupMessage (TQPopupType::presetLoadFailed, 0);
    // Of two popups of one kind the later goes first, so the answer comes from 2 while 1 stays
    // open and keeps the overlay visible.
    EXPECT_EQ (closed, std::vector<int> { 2 });
    EXPECT_TRUE (o.popups.isVisible());
    o.popups.removePopupMessage (TQPopupType::presetLoadFailed, 0);
    EXPECT_FALSE (o.popups.isVisible());
}

TEST (PopupDrawing, APopupClosedFromItsOwnHandlerLivesUntilTheHandlerReturns)
{
    Overlay o;
    // Becomes null by itself when the component is deleted, so the test can ask whether the popup
    // exists without touching freed memory.
    juce::Component::SafePointer<juce::Component> popupDuringCallback;
    bool aliveInCallback = false;

    o.popups.addPopupMessage (TQPopupType::confirmPresetDelete, "x", [&] (int)
    {
        // A second close from inside the answer finds nothing to answer; the popup still exists.
        o.popups.removePopupMessage (TQPopupType::confirmPresetDelete, 0);
        // Read after the second close, so it shows that this close did not delete the popup whose
        // handler is still running.
        aliveInCallback = popupDuringCallback != nullptr;
    });

    auto* p = o.popups.getTopPopup();
    popupDuringCallback = p;
    auto buttons = p->getButtons();
    buttons.front().first->onClick();   // YES, run as its click handler runs it
    EXPECT_TRUE (aliveInCallback);
    // The click has returned and no messages have run since, so the popup is closed but not yet
    // deleted. Deleting it inside the handler would destroy the button and the function being
    // executed.
    EXPECT_NE (popupDuringCallback, nullptr);   // deleted only after the handler
    tqtest::settleUntil ([&] { return (popupDuringCallback) == (nullptr); });
    EXPECT_EQ (popupDuringCallback, nullptr);
}

TEST (PopupDrawing, PostedCallsNeverReachADestroyedController)
{
    // Each round a worker posts an add and a remove to an overlay that is destroyed before they
    // arrive, then the same to one that stays. When the survivor has had all of its calls, every
    // call for a gone overlay was delivered before them: each was dropped, its callback let go
    // (the token is free again) and never answered.
    constexpr int rounds = 20;
    Overlay survivor;
    // The callbacks for the gone overlays hold copies of this pointer. A count of 1 at the end
    // means that just this one is left, so those callbacks have been destroyed and not merely left
    // uncalled.
    auto token = std::make_shared<int> (0);
    int answers = 0, closes = 0;

    for (int round = 0; round < rounds; ++round)
    {
        auto o = std::make_unique<Overlay>();
        tqtest::JoiningThread worker ([&]
        {
            o->popups.addPopupMessage (TQPopupType::missingSamples, "/x", [token, &answers] (int) { ++answers; });
            o->popups.removePopupMessage (TQPopupType::missingSamples, 0);
            // Posted after the calls to the doomed overlay, on the same thread. Messages arrive in
            // the order they were posted, so once this one is handled the two before it have been
            // too.
            survivor.popups.addPopupMessage (TQPopupType::plainError, juce::String (round), [&closes] (int) { ++closes; });
            survivor.popups.removePopupMessage (TQPopupType::plainError, 0);
        });
        // The worker uses the overlay through a reference, so it must finish before reset()
        // destroys it.
        worker.join();
        // This runs on the message thread, which has not returned to its loop since the calls were
        // posted, so none of them can have arrived yet.
        o.reset();
    }

    ASSERT_TRUE (tqtest::runMessageLoopUntil ([&] { return closes == rounds; }));
    // The records outlast their popups: after 20 adds and 20 removes there are 20 messages but no
    // open popup.
    EXPECT_EQ (survivor.popups.getMessages().size(), rounds);
    EXPECT_FALSE (survivor.popups.isOpen (TQPopupType::plainError));
    EXPECT_EQ (token.use_count(), 1);
    EXPECT_EQ (answers, 0);
}
