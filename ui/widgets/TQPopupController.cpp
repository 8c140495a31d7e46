/*
 * Shows messages, questions and progress as popups on a dimmed overlay. Requests to add or remove
 * one may come from another thread; they are passed on to the message thread, where insertPopup()
 * and close() do the work. insertPopup() records the message, builds the popup and has it laid
 * out, shown and focused. A button, a key, a click beside the popup or close() all end in
 * answer(), which takes the popup out, runs its callback and leaves the deletion for later. The
 * lists of popups, records and closed popups have no lock and belong to the message thread.
 */
#include "TQPopupController.h"

#include "TQPalette.h"
#include "TQThreadRole.h"
#include "TQResources.h"

namespace
{
constexpr auto crlf = "\r\n";

int kindValue (TQPopupType kind) noexcept   { return (int) kind; }

/** The lines of a list, split at CR LF or LF, without empty ones. */
juce::StringArray listLines (const juce::String& text)
{
    juce::StringArray lines;
    lines.addLines (text);
    lines.removeEmptyStrings (false);
    return lines;
}

// Cuts the fraction off rather than rounding: 4.8 percent of 720 is 34.56 and gives 34.
int truncatedPercent (int value, float percent) noexcept   { return (int) ((float) value * percent / 100.0f); }
} // namespace

//==============================================================================
juce::String TQPopupController::getTitle (TQPopupType kind)
{
    // The title follows from the number of the kind: 0 to 18, 19 to 26, and 27 upwards. The
    // constructor's choice of buttons and mouseDown() rely on the same numbers, so a new kind must
    // be given a number in the right range.
    const auto k = kindValue (kind);
    return k <= 18 ? "Error" : (k <= 26 ? "Warning" : "Processing");
}

bool TQPopupController::hasListBox (TQPopupType kind) noexcept
{
    return kind == TQPopupType::missingSamples || kind == TQPopupType::packExportMissingSamples
        || kind == TQPopupType::confirmLibraryTransfer;
}

bool TQPopupController::hasProgressBar (TQPopupType kind) noexcept
{
    return kind == TQPopupType::libraryTransferProgress || kind == TQPopupType::packExportProgress;
}

juce::String TQPopupController::getMessageText (TQPopupType kind, const juce::String& text)
{
    // Numbers without a case, such as 18 and 26, give an empty message. Cases that do not use the
    // text leave it out of the message; for the kinds with a list box the popup's constructor puts
    // it in the box instead.
    switch (kindValue (kind))
    {
        case 0:  return juce::String ("Failed to create preset system on your drive.") + crlf + "Please contact support if the problem persists.";
        case 1:  return "Failed to load image file.";
        // A refusal with a reason of its own adds it below.
        case 2:  return juce::String ("Failed to import pack.") + crlf + "The file may be damaged." + (text.isNotEmpty() ? crlf + text : juce::String());
        case 3:  return "Failed to export pack.";
        case 4:  return juce::String ("Pack with the following name already exists:") + crlf + text;
        case 5:  return juce::String ("Failed to assign pack image:") + crlf + text;
        case 6:  return juce::String ("Failed to load preset with name:") + crlf + text;
        case 7:  return juce::String ("Failed to save preset with name:") + crlf + text;
        case 8:  return juce::String ("Preset with the following name already exists:") + crlf + text;
        case 9:  return juce::String ("Factory preset with the following name already exists:") + crlf + text;
        case 10: return "Preset or plugin state was saved with the newer version of Tactera 4";
        case 11: return juce::String ("Failed to set new sample library location.") + crlf + crlf + "Directory is either invalid or not accessible";
        case 12: return "The following audio samples are missing or invalid:";
        case 13: return "Pack exported without the following missing or invalid audio samples:";
        case 14: return "Failed to import new user sample";
        case 15: return "Failed to export audio/midi file";
        case 16: return juce::String ("Unable to add selected custom folder.") + crlf + "Only local directories are allowed.";
        case 17: return juce::String ("Failed to download and install factory content.") + crlf + "Please, check your internet connection or try again later";
        case 19: return juce::String ("Preset with the following name already exists:") + crlf + text + crlf + "Would you like to overwrite it?";
        case 20: return juce::String ("Are you sure you want to delete this preset:") + crlf + text;
        case 21: return juce::String ("The following pack will be removed from the library:") + crlf + text + crlf
                        + "Delete imported samples and user presets added to this pack?";
        case 22: return juce::String ("Are you sure you want to remove this folder from the list:") + crlf + text;
        case 23: return juce::String ("Are you sure you want to delete all exported loops?") + crlf
                        + "This action will clear the exported loops folder on the local storage";
        case 24: return juce::String ("Would you like to transfer content of the library folder to new location?") + crlf + "This action is recommended";
        case 25: return "Convert all the samples to FLAC?";
        case 27: return "Transfering library content to new location";
        case 28: return "Exporting, please wait";
        default: return {};
    }
}

//==============================================================================
void TQPopupController::FileListLAF::fillTextEditorBackground (juce::Graphics& g, int width, int height, juce::TextEditor& editor)
{
    g.setColour (editor.findColour (juce::TextEditor::backgroundColourId));
    g.fillRoundedRectangle (0.0f, 0.0f, (float) width, (float) height, (float) height * 0.05f);
}

//==============================================================================
TQPopupController::Popup::Popup (TQPopupController* o, TQPopupType k, const juce::String& text,
                                 std::function<void (int)> cb, double* progress, int index)
    : kind (k), callback (std::move (cb)), owner (o), messageIndex (index)
{
    setWantsKeyboardFocus (true);

    message.setJustification (juce::Justification::centred);
    message.setWordWrap (juce::AttributedString::byWord);
    message.append (getMessageText (kind, text), TQPalette::white);

    const auto k2 = kindValue (kind);

    // Picks the buttons by number: 0 to 18 and 26 get OK, 24 gets YES, NO and CANCEL, 21 two
    // stacked buttons and CANCEL, 27 upwards CANCEL alone, and what is left (19, 20, 22, 23, 25)
    // YES and NO. resized() counts on NO being there whenever YES is.
    if (k2 <= 18 || k2 == 26)
    {
        initTextButton (okButton, "OK", true, true, TQPopups::resultOk);
    }
    else if (k2 == 24)
    {
        initTextButton (yesButton, "YES", true, false, TQPopups::resultYes);
        initTextButton (noButton, "NO", false, false, TQPopups::resultNo);
        initTextButton (cancelButton, "CANCEL", false, true, TQPopups::resultCancel);
    }
    else if (k2 == 21)
    {
        stacked.resize (2);
        initTextButton (stacked[0], "DELETE IMPORTED SAMPLES + USER PRESETS", false, false, 0);
        initTextButton (stacked[1], "REMOVE ONLY PACK", false, false, 1);
        initTextButton (cancelButton, "CANCEL", true, true, TQPopups::resultCancel);
    }
    else if (k2 >= 27)
    {
        initTextButton (cancelButton, "CANCEL", true, true, TQPopups::resultCancel);
    }
    else
    {
        initTextButton (yesButton, "YES", true, false, TQPopups::resultYes);
        initTextButton (noButton, "NO", false, true, TQPopups::resultNo);
    }

    if (hasProgressBar (kind))
    {
        // The bar keeps a reference to the caller's number and goes on reading it, so the number
        // must live until the popup is deleted, which happens some time after the answer. Without
        // one the popup's own value stands in.
        progressBar = std::make_unique<juce::ProgressBar> (progress != nullptr ? *progress : missingProgress);
        progressBar->setColour (juce::ProgressBar::backgroundColourId, TQPalette::textBox);
        progressBar->setColour (juce::ProgressBar::foregroundColourId, TQPalette::accentRed);
        progressBar->setPercentageDisplay (false);
        addAndMakeVisible (*progressBar);
    }

    if (hasListBox (kind))
    {
        listBox = std::make_unique<juce::TextEditor>();
        listBox->setLookAndFeel (&owner->fileListLAF);
        // Keeps the focus on the popup, whose keyPressed() handles Return and Escape.
        listBox->setWantsKeyboardFocus (false);
        listBox->setMultiLine (true, true);
        listBox->setReadOnly (true);
        listBox->setColour (juce::TextEditor::backgroundColourId, TQPalette::textBox);
        listBox->setColour (juce::TextEditor::outlineColourId, TQPalette::transparent);
        listBox->setColour (juce::TextEditor::focusedOutlineColourId, TQPalette::transparent);
        listBox->setColour (juce::TextEditor::textColourId, TQPalette::text);
        listBox->setIndents (8, 6);   // the paths keep clear of the box's edges
        listBox->setText (text, false);
        addAndMakeVisible (*listBox);
    }
}

TQPopupController::Popup::~Popup()
{
    // The look-and-feel belongs to the controller; the box has to let go of it before either is
    // destroyed.
    if (listBox != nullptr)
        listBox->setLookAndFeel (nullptr);
}

// Fills one button slot. The result is stored twice: in the click handler, which passes it to
// answer(), and as a property, from which getButtons() reads it back. The corner flags round just
// the buttons at the lower corners of the popup.
void TQPopupController::Popup::initTextButton (std::unique_ptr<TQTextButton>& slot, const juce::String& caption,
                                               bool roundBottomLeft, bool roundBottomRight, int result)
{
    slot = std::make_unique<TQTextButton> (TQPalette::transparent);
    auto& b = *slot;
    b.setTriggeredOnMouseDown (false);
    b.setButtonText (caption);
    b.drawShape = true;
    b.roundTopLeft = b.roundTopRight = false;
    b.roundBottomLeft = roundBottomLeft;
    b.roundBottomRight = roundBottomRight;
    b.fillColour = TQPalette::buttonFill;
    b.fillDownColour = TQPalette::pressedFill;
    b.textColour = b.textOnColour = b.textDisabledColour = TQPalette::text;
    b.getProperties().set ("result", result);
    b.onClick = [this, result] { owner->answer (this, result); };
    addAndMakeVisible (b);
}

std::vector<std::pair<TQTextButton*, int>> TQPopupController::Popup::getButtons() const
{
    std::vector<std::pair<TQTextButton*, int>> result;

    auto add = [&result] (const std::unique_ptr<TQTextButton>& b)
    {
        if (b != nullptr)
            result.emplace_back (b.get(), (int) b->getProperties()["result"]);
    };

    for (auto& b : stacked)
        add (b);

    add (okButton);
    add (yesButton);
    add (noButton);
    add (cancelButton);
    return result;
}

// Return answers YES, and only where there is a NO as well, so it does nothing on an OK popup or
// on the stacked choice. Escape takes the mildest button: OK, else CANCEL, else NO. With YES, NO
// and CANCEL it is CANCEL.
TQTextButton* TQPopupController::Popup::getButtonForKey (const juce::KeyPress& key) const
{
    if (key == juce::KeyPress::returnKey)
        return (noButton != nullptr && yesButton != nullptr) ? yesButton.get() : nullptr;

    if (key == juce::KeyPress::escapeKey)
    {
        if (okButton != nullptr)       return okButton.get();
        if (cancelButton != nullptr)   return cancelButton.get();
        return noButton.get();
    }

    return nullptr;
}

bool TQPopupController::Popup::keyPressed (const juce::KeyPress& key)
{
    if (auto* b = getButtonForKey (key))
    {
        // triggerClick() posts the click instead of running it here, so the popup is not taken out
        // while it is still handling the key.
        b->triggerClick();
        return true;
    }

    return false;
}

int TQPopupController::Popup::controllerHeight() const
{
    // Rows and fonts are sized from the controller, not from the popup, so they look the same in a
    // taller popup with stacked buttons.
    return owner != nullptr ? owner->getHeight() : getHeight();
}

// Shares out the height from both ends: the title on top, the button row at the bottom, then any
// stacked buttons, bar or list above that row, and the message gets what is left. With the
// controller 1000 high and the popup 277, title and row take 48 each, the message 181, and the
// buttons start at 230.
void TQPopupController::Popup::resized()
{
    const auto W = getWidth(), H = getHeight(), C = controllerHeight();
    const auto t = truncatedPercent (C, 4.8f);
    titleHeight = t;
    auto rest = juce::jmax (0, H - t);

    const auto r = juce::jmin (rest, t);
    rest -= r;
    const auto rowY = t + rest + 1;
    const auto rowH = juce::jmax (0, r - 1);

    if (yesButton != nullptr && cancelButton != nullptr)
    {
        // At 600 wide YES covers 0 to 198, NO 199 to 401 and CANCEL 402 to 600: NO takes the
        // rounding remainder, and one pixel stays free between neighbours as a dividing line.
        const auto a = juce::jmin (W, truncatedPercent (W, 33.3f));
        yesButton->setBounds (0, rowY, juce::jmax (0, a - 1), rowH);
        const auto c = juce::jmin (W - a, truncatedPercent (W, 33.3f));
        cancelButton->setBounds (W - c + 1, rowY, juce::jmax (0, c - 1), rowH);
        noButton->setBounds (a, rowY, juce::jmax (0, W - a - c), rowH);
    }
    else if (yesButton != nullptr)
    {
        const auto w = juce::jmin (W, truncatedPercent (W, 50.0f));
        yesButton->setBounds (0, rowY, w, rowH);
        noButton->setBounds (w + 1, rowY, juce::jmax (0, W - w - 1), rowH);
    }
    else
    {
        for (auto* b : { okButton.get(), cancelButton.get() })
            if (b != nullptr)
                b->setBounds (0, rowY, W, rowH);

        // Runs from the last button to the first, upwards from the bottom row, so that stacked[0]
        // ends up on top. In a popup 366 high under a controller of 1000 they start at 271 and
        // 223.
        for (auto i = (int) stacked.size(); --i >= 0;)
        {
            const auto h = juce::jmin (rest, t);
            rest -= h;
            stacked[(size_t) i]->setBounds (0, t + rest + 1, W, juce::jmax (0, h - 1));
        }
    }

    if (progressBar != nullptr)
    {
        // Under a controller of 1000 the strip is 129 high and the bar 9, set one title height
        // below the strip's top.
        const auto s = juce::jmin (rest, truncatedPercent (C, 12.9f));
        rest -= s;
        const auto x = truncatedPercent (W, 12.0f);
        progressBar->setBounds (x, t + rest + t, juce::jmax (0, W - 2 * x), juce::jmax (0, truncatedPercent (C, 0.9f)));
    }

    if (listBox != nullptr)
    {
        const auto s = juce::jmin (rest, truncatedPercent (C, 12.9f));
        rest -= s;
        const auto x = truncatedPercent (W, 12.0f);
        // The box is shorter than its strip by 1.8 percent of the controller's height, which
        // leaves a gap above the buttons.
        listBox->setBounds (x, t + rest, juce::jmax (0, W - 2 * x), juce::jmax (0, s - truncatedPercent (C, 1.8f)));
        listBox->applyFontToAllText (TQResources::getNexaBoldFont ((float) C * 0.015f, 0.1f));
    }

    // Must come after the blocks above, since each of them takes its share from rest.
    messageArea = { 0, t, W, rest };
    message.setFont (TQResources::getWavehausBoldFont ((float) C * 0.018f, 0.1f));
    message.setLineSpacing ((float) C * 0.012f);
}

void TQPopupController::Popup::paint (juce::Graphics& g)
{
    const auto W = getWidth(), H = getHeight(), C = controllerHeight();
    const auto t = titleHeight;

    g.setColour (TQPalette::pressedFill);
    g.fillRoundedRectangle (getLocalBounds().toFloat(), (float) t * 0.16f);

    g.setColour (TQPalette::buttonFill);
    // The body stops above the button rows: one title height for the bottom row and one for each
    // stacked button. The first fill stays visible there, which draws the lines between the
    // buttons and keeps the lower corners round.
    g.fillRect (0, t, W, juce::jmax (0, juce::jmax (0, H - t) - t * ((int) stacked.size() + 1)));

    g.setColour (TQPalette::white);
    g.setFont (TQResources::getWavehausBoldFont ((float) C * 0.018f, 0.1f));
    g.drawText (TQPopupController::getTitle (kind), 0, 0, W, t, juce::Justification::centred, true);

    message.draw (g, messageArea.toFloat());
}

//==============================================================================
TQPopupController::TQPopupController()
{
    setComponentID ("popupController");
    setVisible (false);

    // Made here, on the message thread; other threads only copy it.
    selfReference = this;
    showWatcher = std::make_unique<ShowWatcher> (*this);
}

TQPopupController::~TQPopupController()
{
    cancelPendingUpdate();

    if (watchingFocus)
        juce::Desktop::getInstance().removeFocusChangeListener (this);

    showWatcher.reset();
    // From here on weak references read null. The popups go next, while the look-and-feel that
    // their list boxes use still exists; those still open are dropped without running their
    // callbacks.
    masterReference.clear();
    closed.clear();
    popups.clear();
}

// On the message thread the popup exists when this returns; from another thread it appears later,
// and if the controller is gone by then the request is dropped and its callback does not run. The
// progress number is passed as a bare pointer and stays the caller's to keep alive.
void TQPopupController::addPopupMessage (TQPopupType type, const juce::String& text,
                                         std::function<void (int)> callback, double* progress)
{
    if (TQThreadRole::isMessageThread())
    {
        insertPopup (type, text, std::move (callback), progress);
        return;
    }

    // The whole add runs on the message thread: this thread only copies the plain values and
    // the weak reference that the constructor made.
    juce::MessageManager::callAsync ([weak = selfReference, type, text, cb = std::move (callback), progress]() mutable
    {
        if (auto* self = weak.get())
            self->insertPopup (type, text, std::move (cb), progress);
    });
}

void TQPopupController::removePopupMessage (TQPopupType type, int result)
{
    if (TQThreadRole::isMessageThread())
    {
        close (type, result);
        return;
    }

    juce::MessageManager::callAsync ([weak = selfReference, type, result]
    {
        if (auto* self = weak.get())
            self->close (type, result);
    });
}

// A popup that is being answered no longer counts as open while its callback runs. Reads the list
// without a lock, so call it on the message thread.
bool TQPopupController::isOpen (TQPopupType type) const
{
    for (auto& p : popups)
        if (p->kind == type)
            return true;

    return false;
}

void TQPopupController::insertPopup (TQPopupType type, const juce::String& text, std::function<void (int)> callback, double* progress)
{
    // Narrower than hasListBox(): the library transfer question has a list box too, but is not
    // merged with an open one.
    const auto isList = [] (TQPopupType k) { return k == TQPopupType::missingSamples || k == TQPopupType::packExportMissingSamples; };

    if (isList (type))
    {
        for (auto& p : popups)
        {
            if (! isList (p->kind))
                continue;

            // Each line of the list is one path; a path that only appears inside a longer
            // listed path is a path of its own and is listed too.
            auto listed = listLines (p->listBox->getText());
            auto changed = false;

            // With A and B listed, a request for B and C adds just C. The request ends here
            // without a second popup, and its own callback is not kept.
            for (auto& line : listLines (text))
            {
                if (! listed.contains (line))
                {
                    listed.add (line);
                    changed = true;
                }
            }

            if (changed)
            {
                const auto joined = listed.joinIntoString (crlf);
                p->listBox->setText (joined, false);
                // The same share of the controller's height as in Popup::resized(); the two have
                // to change together.
                p->listBox->applyFontToAllText (TQResources::getNexaBoldFont ((float) getHeight() * 0.015f, 0.1f));

                // The record keeps one path a line, as its readers have always split it.
                if (juce::isPositiveAndBelow (p->messageIndex, messages.size()))
                    messages.getReference (p->messageIndex).text = listed.joinIntoString ("\n");
            }

            return;
        }
    }

    // The record goes in first, because the popup remembers its index. The records must keep their
    // places after that: removing one would make later popups update the wrong entry.
    messages.add ({ type, text, {}, progress, true });
    popups.push_back (std::make_unique<Popup> (this, type, text, std::move (callback), progress, messages.size() - 1));
    addAndMakeVisible (*popups.back());
    layoutPopups();
}

// Ends a popup once: one that has left the list or is already marked answered is ignored. Buttons
// and close() both come through here.
void TQPopupController::answer (Popup* popup, int result)
{
    const auto it = std::find_if (popups.rbegin(), popups.rend(), [popup] (auto& p) { return p.get() == popup; });

    if (it == popups.rend() || popup->answered)
        return;

    popup->answered = true;

    if (juce::isPositiveAndBelow (popup->messageIndex, messages.size()))
        messages.getReference (popup->messageIndex).open = false;

    // The popup leaves the list before its callback runs, so that a close from inside the
    // callback finds nothing more to answer; it is deleted only after this handler returns.
    auto owned = std::move (*it);
    // A reverse iterator's base() is one place further on, so it is moved by one first: for the
    // last of three popups this erases index 2.
    popups.erase (std::next (it).base());
    removeChildComponent (owned.get());
    auto cb = std::move (owned->callback);
    owned->callback = nullptr;
    // A button's click handler may still be running inside this popup, so it is parked here and
    // deleted by handleAsyncUpdate().
    closed.push_back (std::move (owned));
    triggerAsyncUpdate();

    // The callback may delete the controller or add a new popup, so both are checked before the
    // overlay is hidden.
    juce::WeakReference<TQPopupController> weak (this);

    if (cb)
        cb (result);

    if (weak != nullptr && popups.empty())
        setVisible (false);
}

// Answers the newest popup of the kind, one for each call, with the given result. If there is
// none, other open popups stay as they are, and an empty overlay is hidden.
void TQPopupController::close (TQPopupType type, int result)
{
    for (auto i = popups.size(); i-- > 0;)
    {
        if (popups[i]->kind == type)
        {
            answer (popups[i].get(), result);
            return;
        }
    }

    if (popups.empty())
        setVisible (false);
}

void TQPopupController::handleAsyncUpdate()
{
    closed.clear();
}

void TQPopupController::placePopups()
{
    const auto W = getWidth(), H = getHeight();
    // The popup is centred below a band of 7.4 percent at the top. At 1200 by 1000 the band is 74,
    // a popup without stacked buttons is 600 by 277, and it sits at 300, 398.
    const auto T = truncatedPercent (H, 7.4f);
    const auto F = juce::jmax (0, H - T);

    for (auto& p : popups)
    {
        const auto R = (float) p->getNumStackedButtons();
        const auto height = (int) ((float) H * 0.2778f + R * (float) H * 0.0444f);
        const auto width = truncatedPercent (W, 50.0f);
        p->setBounds ((W - width) / 2, T + (F - height) / 2, width, height);
    }
}

void TQPopupController::layoutPopups()
{
    // Without a parent there is nowhere to show anything; the popups stay in the list until this
    // is called again.
    if (getParentComponent() == nullptr || popups.empty())
        return;

    // Shown and brought to the front before the focus is asked for, since focusTopPopup() does
    // nothing while the overlay is not showing.
    placePopups();
    setVisible (true);
    toFront (false);
    focusTopPopup();
}

void TQPopupController::focusTopPopup()
{
    // Taking the focus leads back here through globalFocusChanged(); the check for focus already
    // held, by the popup or a child of it, ends that circle.
    if (isShowing() && ! popups.empty() && ! popups.back()->hasKeyboardFocus (true))
        popups.back()->grabKeyboardFocus();
}

void TQPopupController::parentHierarchyChanged()
{
    // The focus matters only inside a window, so the desktop is asked for it only once the
    // overlay is placed in one: a processor without an editor never makes the desktop.
    if (! watchingFocus && (getParentComponent() != nullptr || isOnDesktop()))
    {
        juce::Desktop::getInstance().addFocusChangeListener (this);
        // Keeps the listener from being added twice and tells the destructor to remove it; it
        // stays on even if the overlay leaves its window.
        watchingFocus = true;
    }
}

void TQPopupController::globalFocusChanged (juce::Component* focused)
{
    // Nothing focused while this window has the system's focus: the window has just got it.
    const auto inThisWindow = focused != nullptr ? focused->getTopLevelComponent() == getTopLevelComponent()
                                                 : getPeer() != nullptr && getPeer()->isFocused();

    // Focus that lands elsewhere in this window goes back to the newest popup, so keys do not
    // reach the controls underneath while one is showing.
    if (inThisWindow)
        focusTopPopup();
}

void TQPopupController::resized()
{
    placePopups();
}

void TQPopupController::paint (juce::Graphics& g)
{
    // Alpha 0x4c is 76 of 255, about 30 percent black.
    g.fillAll (juce::Colours::black.withAlpha ((juce::uint8) 0x4c));
}

// A click beside the popup counts as its mildest answer, in the same order as Escape: OK, CANCEL,
// NO. Kinds above 26 ignore it, so a stray click cannot cancel a running export or transfer, while
// Escape still can.
void TQPopupController::mouseDown (const juce::MouseEvent&)
{
    auto* top = getTopPopup();

    if (top == nullptr || kindValue (top->kind) > 26)
        return;

    for (auto* b : { top->okButton.get(), top->cancelButton.get(), top->noButton.get() })
    {
        if (b != nullptr)
        {
            b->triggerClick();
            return;
        }
    }
}
