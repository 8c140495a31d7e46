#pragma once

#include "TQEditorPanel.h"
#include "TQManager.h"
#include "TQPopupController.h"
#include "tqkListenerList.h"

#include <atomic>

/** What the editor keeps while its window is closed: the popup overlay (which every layer
    below reaches as TQPopups) and the lower panel it shows. Owned by the processor. */
class TQEditorState : public TQLowerPanel
{
public:
    class Listener
    {
    public:
        /** Calls that can wait for the message thread at once (see tqk::ListenerList). */
        static constexpr int queuedCallCapacity = 16;

        virtual ~Listener() = default;
        virtual void currentEditorPanelChanged (TQEditorPanel) {}
    };

    TQPopupController& getPopupController() noexcept   { return popupController; }

    /** Shows another lower panel; the current one and unknown values change nothing. */
    void setCurrentEditorPanel (TQEditorPanel panel);
    TQEditorPanel getCurrentEditorPanel() const noexcept   { return currentEditorPanel.load(); }

    void closeLowerPanel() override                        { setCurrentEditorPanel (TQEditorPanel::none); }

    void addListener (Listener* l)      { listeners.add (l); }
    void removeListener (Listener* l)   { listeners.remove (l); }

private:
    TQPopupController popupController;
    std::atomic<TQEditorPanel> currentEditorPanel { TQEditorPanel::none };
    tqk::ListenerList<Listener> listeners;
};
