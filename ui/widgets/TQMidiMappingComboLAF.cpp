#include "TQMidiMappingComboLAF.h"

#include "TQPalette.h"

void TQMidiMappingComboLAF::drawComboBox (juce::Graphics& g, int width, int height, bool, int, int, int, int,
                                          juce::ComboBox& box)
{
    // "-" is the entry for no mapping; nothing selected counts as a mapping colour too.
    const auto text = box.getSelectedId() != 0 ? box.getItemText (box.getSelectedItemIndex()) : juce::String();
    boxColour = text == "-" ? TQPalette::textBox : TQPalette::accentRed;

    g.setColour (boxColour);
    g.fillRoundedRectangle (0.0f, 0.0f, (float) width, (float) height, (float) height * 0.5f);
}
