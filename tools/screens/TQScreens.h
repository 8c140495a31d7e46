#pragma once

// The screenshot tool's shared pieces: each area of the editor writes its own views.

#include "TQEditor.h"
#include "TQProcessor.h"

namespace tqscreens
{
/** Runs the message loop for a while so that timers, slides and async calls settle. */
void settle (int ms = 400);

/** Writes a snapshot of the component as <name>.png into the folder; false when it failed. */
bool write (juce::Component& c, const juce::File& folder, const juce::String& name);

/** Each writes the views of one area of the editor and leaves the editor as it found it. */
bool shootSequencer (TQEditor& editor, TQProcessor& processor, const juce::File& folder);
bool shootControlPanel (TQEditor& editor, TQProcessor& processor, const juce::File& folder);
bool shootLibrary (TQEditor& editor, TQProcessor& processor, const juce::File& folder);
bool shootFeaturePanels (TQEditor& editor, TQProcessor& processor, const juce::File& folder);
bool shootPerformanceAndExport (TQEditor& editor, TQProcessor& processor, const juce::File& folder);
bool shootPickers (TQEditor& editor, TQProcessor& processor, const juce::File& folder);
bool shootSettings (TQEditor& editor, TQProcessor& processor, const juce::File& folder);
} // namespace tqscreens
