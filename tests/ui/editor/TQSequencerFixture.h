/*
 * Gives the sequencer tests a live processor with its editor open, and the helpers to click, drag,
 * draw and count undo steps. SetUp() opens the editor and TearDown() destroys it while the
 * processor is still alive. The references are bound to the processor in declaration order, so it
 * has to stay the first member. Any test may call open() again to rebuild the editor from the
 * processor's current state.
 */
#pragma once

#include "TQAudioFixtures.h"
#include "TQEditor.h"
#include "TQMessageLoop.h"
#include "TQProcessor.h"
#include "TQResources.h"
#include "TQSequencerPanel.h"
#include "TQUndoRing.h"

#include "TQFifo.h"

#include <gtest/gtest.h>

/** The real editor of a real processor at 1024 by 768, and its sequencer panel. */
struct SequencerFixture : ::testing::Test
{
    TQProcessor processor { false };
    TQManager& manager = processor.getManager();
    TQActionManager& actions = manager.getActionManager();
    std::unique_ptr<TQEditor> editor;

    /** A button's click, delivered as the message loop delivers it. */
    static void click (juce::Button& b)
    {
        /* triggerClick() only posts a message, so without running the loop the button's handler
           would not have run when the caller checks its effect. */
        b.triggerClick();
        tqtest::runMessageLoopFor (5);
    }
    /* Owned by the editor. After open() it points to a new panel, and references taken from the
       old one are dangling. */
    TQSequencerPanel* panel = nullptr;
    tqtest::TempFolder temp;

    void SetUp() override   { open(); }
    void TearDown() override   { editor.reset(); }

    void open()
    {
        editor.reset();
        editor.reset (dynamic_cast<TQEditor*> (processor.createEditor()));
        editor->setSize (1024, 768);
        panel = &editor->getSequencerPanel();
    }

    /* Indices here start at 0, while setSelectedTrack() counts tracks from 1 and uses 0 for all of
       them. */
    TQTrack& track (int i = 0)   { return *manager.getTrack (i); }

    /** Undo steps recorded since the ring was empty (undoes them all). */
    int undoSteps()   { return tqtest::undoAll (actions); }

    juce::DragAndDropTarget::SourceDetails drag (const juce::String& description, int row)
    {
        const auto& b = panel->trackViews[(size_t) row]->getBounds();
        /* Only the height of the point matters for choosing the row; x = 5 lies over the track
           buttons, left of the steps. */
        return { juce::var (description), panel->rows[0]->swapHandle.get(), { 5, b.getCentreY() } };
    }

    juce::Point<int> rowCentre (int row)   { return panel->trackViews[(size_t) row]->getBounds().getCentre(); }

    juce::File wav (const juce::String& name)
    {
        auto f = temp.file (name);
        EXPECT_TRUE (tqtest::writeAudioFile (f, tqtest::makeClick (400), 44100.0));
        return f;
    }

    /* At scale 1 an image pixel matches a component coordinate, so tests can look up pixels by a
       child's bounds. */
    juce::Image snapshot (juce::Component& c)   { return c.createComponentSnapshot (c.getLocalBounds(), true, 1.0f); }
};

inline juce::String str (juce::Rectangle<int> r)   { return r.toString(); }
