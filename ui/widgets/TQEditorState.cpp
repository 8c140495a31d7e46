/*
 * Stores the lower panel, then tells the listeners.
 */
#include "TQEditorState.h"

void TQEditorState::setCurrentEditorPanel (TQEditorPanel panel)
{
    if (panel == currentEditorPanel.load() || (std::uint8_t) panel > 2)
        return;

    currentEditorPanel = panel;
    // Reads the panel when the call runs, so a delayed call reports the latest one.
    listeners.call ([this] (Listener& l) { l.currentEditorPanelChanged (currentEditorPanel.load()); });
}
