/*
 * Turns a press that is dragged out of the button into one MIDI file and one file drag. Pressing
 * clears the per-press state, the first drag event outside the bounds writes the file and hands it
 * to the external drag, and painting follows the down state and the track's text colour.
 */
#include "TQMidiExportButton.h"

#include "TQAudioExportButton.h"
#include "TQResources.h"
#include "TQTrack.h"

TQMidiExportButton::TQMidiExportButton (TQManager& m, std::uint8_t track)
    : juce::Button ({}), manager (m), trackIndex (track)
{
    setOpaque (true);
    setWantsKeyboardFocus (false);
}

juce::String TQMidiExportButton::fileNameFor (juce::Time time)
{
    // The name holds no track number, so exports of different tracks within the same minute share
    // one path.
    return time.formatted ("seq_%Y-%m-%d_%H-%M.mid");
}

juce::Colour TQMidiExportButton::getTextColour() const
{
    return tqExportTextColour (manager, trackIndex);
}

void TQMidiExportButton::mouseDown (const juce::MouseEvent& e)
{
    // Reset on press, not on release, so the last drag's file stays readable until the next press.
    dragDone = false;
    dragFile = juce::File();
    juce::Button::mouseDown (e);
}

void TQMidiExportButton::mouseDrag (const juce::MouseEvent& e)
{
    juce::Button::mouseDrag (e);

    if (dragDone || getLocalBounds().contains (e.getPosition()))
        return;

    // Written once per press: the drag events that follow leave the file alone.
    dragDone = true;
    const auto file = juce::File::getSpecialLocation (juce::File::tempDirectory)
                          .getChildFile (fileNameFor (juce::Time::getCurrentTime()));

    // A failed export leaves dragFile empty but dragDone set, so it shows one popup and is not
    // tried again until the next press.
    if (! manager.exportMidiFile (file, trackIndex))
    {
        manager.getPopups().addPopupMessage (TQPopupType::audioExportFailed, {});
        return;
    }

    dragFile = file;
    tqStartFileDrag (file, this, {});
}

void TQMidiExportButton::paintButton (juce::Graphics& g, bool, bool down)
{
    const auto w = (float) getWidth(), h = (float) getHeight();
    const auto inner = tqExportInnerArea (w, h);
    const bool highlighted = down;
    const auto text = getTextColour();
    const auto lit = juce::Colour (0xffebebeb);

    const auto pill = tqPaintExportPill (g, inner);

    if (highlighted)
    {
        g.setColour (lit);
        g.strokePath (pill, juce::PathStrokeType (h * 0.026f));
    }

    const auto iconColour = highlighted ? lit : text;
    TQResources::drawIcon (g, TQResources::getIcon ("DRAGMIDI_default"), inner.reduced (w * 0.32f, h * 0.10f),
                           iconColour, juce::RectanglePlacement::centred);
    tqPaintExportBadge (g, w, h, iconColour);

    // Track 0 stands for all tracks and gets no number.
    if (trackIndex > 0)
    {
        const auto area = tqExportNumberArea (inner, h);
        g.setColour (text);
        g.setFont (TQResources::getNexaBoldFont (h * 0.3f, 0.1f));
        g.drawFittedText (juce::String ((int) trackIndex), area, juce::Justification::centred, 1);
    }
}
