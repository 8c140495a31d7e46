#pragma once

#include "TQAudioFixtures.h"
#include "TQEditor.h"
#include "TQMessageLoop.h"
#include "TQProcessor.h"
#include "TQTrack.h"
#include "TQUndoRing.h"

#include <gtest/gtest.h>

namespace tqtest
{
/** The real editor at 1024 by 768 on a real processor, with helpers to load samples and to
    drive components with mouse events of the desktop's main mouse source. */
struct PanelFixture : ::testing::Test
{
    TQProcessor processor { false };
    TQManager& manager = processor.getManager();
    TQEditorState& state = processor.getEditorState();
    TQActionManager& actions = manager.getActionManager();
    std::unique_ptr<TQEditor> editor;
    TempFolder folder;

    void SetUp() override
    {
        editor.reset (dynamic_cast<TQEditor*> (processor.createEditor()));
        editor->setSize (1024, 768);
    }

    void TearDown() override   { editor.reset(); }

    TQTrack& track (int index)   { return *manager.getTrack (index); }

    /** Writes a file of the data and loads it into the track; true once it is in. */
    bool loadSample (int trackIndex, const juce::AudioBuffer<float>& data, const juce::String& name = "s.wav")
    {
        const auto f = folder.file (juce::String (trackIndex) + name);

        if (! writeAudioFile (f, data, 44100.0))
            return false;

        auto& s = track (trackIndex).getSample();
        s.loadFile (tqk::File (f), false);
        const auto ok = runMessageLoopUntil ([&] { return s.isLoaded() && s.getWaveform().isFullyLoaded(); });
        runMessageLoopFor (5);
        return ok;
    }

    /** Undo steps recorded since the fixture began (walks them back). */
    int countUndoSteps()   { return tqtest::undoAll (actions); }

    static juce::MouseEvent event (juce::Component& c, juce::Point<float> pos, juce::Point<float> downPos,
                                   int clicks = 1, juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier)
    {
        auto source = juce::Desktop::getInstance().getMainMouseSource();
        return juce::MouseEvent (source, pos, mods, 1.0f, 0, 0, 0, 0, &c, &c, juce::Time::getCurrentTime(), downPos,
                                 juce::Time::getCurrentTime(), clicks, pos != downPos);
    }

    /** A press at from, a drag through the points, and a release at the last. */
    static void drag (juce::Component& c, juce::Point<float> from, std::initializer_list<juce::Point<float>> through)
    {
        c.mouseDown (event (c, from, from));
        auto last = from;

        for (auto p : through)
        {
            c.mouseDrag (event (c, p, from));
            last = p;
        }

        c.mouseUp (event (c, last, from));
    }

    static void click (juce::Component& c)
    {
        const auto centre = c.getLocalBounds().getCentre().toFloat();
        c.mouseDown (event (c, centre, centre));
        c.mouseUp (event (c, centre, centre));
        runMessageLoopFor (5);
    }

    /** The colour of one pixel of a component's snapshot. */
    static juce::Colour pixel (const juce::Image& image, int x, int y)   { return image.getPixelAt (x, y); }

    static juce::Image snapshot (juce::Component& c)
    {
        return c.createComponentSnapshot (c.getLocalBounds(), true, 1.0f);
    }
};
} // namespace tqtest
