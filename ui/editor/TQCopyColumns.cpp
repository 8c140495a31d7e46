/*
 * Lays eight clickable columns over the sequencer rows and turns clicks into copies of four steps.
 * Each column's click lands in copyColumn, where sourceColumn decides whether it picks, drops or
 * pastes. The source survives a paste, so further clicks paste it into other columns until it is
 * clicked again.
 */
#include "TQCopyColumns.h"

#include "TQManager.h"
#include "TQTrackView.h"

TQCopyColumns::TQCopyColumns (juce::Component& panel, TQManager& m) : manager (m)
{
    for (std::uint8_t k = 0; k < numColumns; ++k)
    {
        columns[k] = std::make_unique<TQColumnComponent>();
        columns[k]->setOpaque (false);
        // k is captured by value, so a column keeps its own index after the loop has moved on.
        columns[k]->onClick = [this, k] { copyColumn (k); };
        panel.addChildComponent (*columns[k]);
        columns[k]->toFront (false);
    }
}

void TQCopyColumns::setVisible (bool visible)
{
    for (auto& c : columns)
    {
        c->setVisible (visible);
        c->toFront (false);
    }
}

void TQCopyColumns::copyColumn (std::uint8_t k)
{
    if (k >= numColumns)
        return;

    if (sourceColumn == none)
    {
        sourceColumn = k;
        columns[k]->isSource = true;
        columns[k]->repaint();
        return;
    }

    if (k == sourceColumn)
    {
        sourceColumn = none;
        columns[k]->isSource = false;
        columns[k]->repaint();
        return;
    }

    // The paste goes to every track, whatever the selection and the locks, as one undo step.
    auto& actions = manager.getActionManager();
    actions.startAction();

    for (int i = 0; i < TQManager::numTracks; ++i)
    {
        auto& t = *manager.getTrack (i);
        t.copyFromOther (&t, sourceColumn, k, 1, false);
    }

    actions.endAction();
}

void TQCopyColumns::layOut (juce::Rectangle<int> rowsArea, const TQTrackView& firstRow)
{
    for (int k = 0; k < numColumns; ++k)
    {
        // Column 2, for example, spans cells 8 to 11. Cell positions are relative to the row, so
        // the row's own x is added.
        const auto& first = firstRow.getCell (4 * k);
        const auto& last = firstRow.getCell (4 * k + 3);
        const auto left = firstRow.getX() + first.getX();
        const auto right = firstRow.getX() + last.getRight();
        columns[(size_t) k]->setBounds (left, rowsArea.getY(), juce::jmax (0, right - left), rowsArea.getHeight());
    }
}
