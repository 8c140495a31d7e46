#pragma once

#include "TQButton.h"
#include "TQPopups.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

/** The overlay that shows popup messages over the editor; callable from any thread. A message
    added on another thread is shown later on the message thread, unless the overlay is gone by
    then. Messages raised while no editor holds the overlay wait and show in the next one. */
class TQPopupController : public juce::Component,
                          public TQPopups,
                          private juce::AsyncUpdater,
                          private juce::FocusChangeListener
{
public:
    /** The record of a shown message: its kind, its caller text (a merged list holds every
        line) and whether it is still open. */
    struct Message
    {
        TQPopupType type;
        juce::String text;
        std::function<void (int)> callback = {};
        double* progress = nullptr;
        bool open = true;
    };

    /** The look of a popup's list box. */
    class FileListLAF : public juce::LookAndFeel_V4
    {
    public:
        void fillTextEditorBackground (juce::Graphics& g, int width, int height, juce::TextEditor& editor) override;
        void drawTextEditorOutline (juce::Graphics&, int, int, juce::TextEditor&) override {}
    };

    /** One message box. */
    class Popup : public juce::Component
    {
    public:
        Popup (TQPopupController* owner, TQPopupType kind, const juce::String& text,
               std::function<void (int)> callback, double* progress, int messageIndex);
        ~Popup() override;

        void paint (juce::Graphics& g) override;
        void resized() override;
        bool keyPressed (const juce::KeyPress& key) override;

        TQPopupType getKind() const noexcept   { return kind; }
        int getNumStackedButtons() const noexcept   { return (int) stacked.size(); }

        /** The buttons, left to right and top to bottom, with their results. */
        std::vector<std::pair<TQTextButton*, int>> getButtons() const;

        /** The button that answers a key: Return or Escape; null when none does. */
        TQTextButton* getButtonForKey (const juce::KeyPress& key) const;

        juce::TextEditor* getListBox() const noexcept      { return listBox.get(); }
        juce::ProgressBar* getProgressBar() const noexcept { return progressBar.get(); }
        const juce::AttributedString& getMessage() const noexcept { return message; }
        juce::Rectangle<int> getMessageArea() const noexcept   { return messageArea; }
        int getTitleHeight() const noexcept                   { return titleHeight; }

    private:
        friend class TQPopupController;

        void initTextButton (std::unique_ptr<TQTextButton>& slot, const juce::String& caption,
                             bool roundBottomLeft, bool roundBottomRight, int result);
        int controllerHeight() const;

        TQPopupType kind;
        std::function<void (int)> callback;
        std::unique_ptr<juce::TextEditor> listBox;
        TQPopupController* owner;
        juce::AttributedString message;
        juce::Rectangle<int> messageArea;
        std::unique_ptr<TQTextButton> okButton, yesButton, noButton, cancelButton;
        std::unique_ptr<juce::ProgressBar> progressBar;
        std::vector<std::unique_ptr<TQTextButton>> stacked;
        int titleHeight = 0;
        int messageIndex = -1;
        double missingProgress = 0.0;   // shown when a progress popup comes without a value
        bool answered = false;

        JUCE_DECLARE_NON_COPYABLE (Popup)
    };

    TQPopupController();
    ~TQPopupController() override;

    void addPopupMessage (TQPopupType type, const juce::String& text,
                          std::function<void (int)> callback = {}, double* progress = nullptr) override;

    void removePopupMessage (TQPopupType type, int result) override;

    /** Places every open popup, shows the overlay and focuses the newest popup; nothing while
        the overlay has no parent or no popup is open. */
    void layoutPopups();

    void paint (juce::Graphics& g) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent& e) override;

    /** True while a popup of that type is open (message thread). */
    bool isOpen (TQPopupType type) const;

    /** The messages shown so far, newest last (message thread). */
    const juce::Array<Message>& getMessages() const noexcept   { return messages; }

    /** The open popups, oldest first (message thread). */
    const std::vector<std::unique_ptr<Popup>>& getPopups() const noexcept   { return popups; }
    Popup* getTopPopup() const noexcept   { return popups.empty() ? nullptr : popups.back().get(); }

    //==============================================================================
    static juce::String getTitle (TQPopupType kind);
    /** The whole message text of a kind with the caller's text where the kind uses it. */
    static juce::String getMessageText (TQPopupType kind, const juce::String& text);
    /** Kinds whose caller text fills a list box. */
    static bool hasListBox (TQPopupType kind) noexcept;
    static bool hasProgressBar (TQPopupType kind) noexcept;

private:
    void insertPopup (TQPopupType type, const juce::String& text, std::function<void (int)> callback, double* progress);
    void close (TQPopupType type, int result);
    void answer (Popup* popup, int result);
    void placePopups();
    void handleAsyncUpdate() override;
    void focusTopPopup();
    /** Focus that lands elsewhere in this window while a popup is open goes on to the popup;
        the window itself only gets the focus when the system gives it (it may come later). */
    void globalFocusChanged (juce::Component* focused) override;
    void parentHierarchyChanged() override;

    /** Hands the newest popup the focus once the overlay reaches the screen: an editor may
        hold popups before its window exists or is shown. */
    struct ShowWatcher : juce::ComponentMovementWatcher
    {
        explicit ShowWatcher (TQPopupController& c) : juce::ComponentMovementWatcher (&c), owner (c) {}
        void componentMovedOrResized (bool, bool) override {}
        void componentPeerChanged() override         { focusLater(); }
        void componentVisibilityChanged() override   { focusLater(); }

        // The window takes the focus only once the system has shown it, after this call.
        void focusLater()
        {
            juce::Component::SafePointer<TQPopupController> safe (&owner);
            juce::MessageManager::callAsync ([safe] { if (safe != nullptr) safe->focusTopPopup(); });
        }
        TQPopupController& owner;
    };

    FileListLAF fileListLAF;
    std::vector<std::unique_ptr<Popup>> popups;
    std::vector<std::unique_ptr<Popup>> closed;   // deleted after the handler that closed them
    juce::Array<Message> messages;
    juce::WeakReference<TQPopupController> selfReference;   // set once by the constructor
    std::unique_ptr<ShowWatcher> showWatcher;
    bool watchingFocus = false;   // listening to the desktop's focus changes
    JUCE_DECLARE_WEAK_REFERENCEABLE (TQPopupController)
    JUCE_DECLARE_NON_COPYABLE (TQPopupController)
};
