/*
 * Paints a pill-shaped button and, once a press is dragged outside its bounds, exports a MIDI file
 * to the temporary folder and starts a file drag with it. A press re-arms the export and the first
 * drag event outside uses it up, so one press exports at most once. Track index 0 stands for no
 * single track and gets a neutral colour and no number; higher indices are one above the manager's
 * own track numbering.
 */
#include "TQMidiExportButton.h"

#include "TQAudioExportButton.h"
#include "TQConstants.h"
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
    // The name resolves only to the minute, so two exports within the same minute get the same
    // path.
    return time.formatted ("seq_%Y-%m-%d_%H-%M.mid");
}

juce::Colour TQMidiExportButton::getTextColour() const
{
    if (trackIndex == 0)
        return juce::Colour (0xffc9ccdb);

    // The button counts tracks from 1 and the manager from 0: index 3 here asks for track 2. A
    // null track falls through to the neutral colour.
    if (auto* track = manager.getTrack (trackIndex - 1))
    {
        const auto c = track->getSettings().getColourIndex();
        // A colour index of 10 or more falls back to entry 0, so 12 reads the first colour and not
        // past the tenth.
        return juce::Colour (trackColours[(size_t) (c < 10 ? c : 0)]);
    }

    return juce::Colour (0xffc9ccdb);
}

void TQMidiExportButton::mouseDown (const juce::MouseEvent& e)
{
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

    // The flag is already set here, so a failed export shows one popup and is not tried again
    // until the next press; dragFile then stays empty.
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
    const juce::Rectangle<float> inner (w * 0.054f, h * 0.067f, juce::jmax (0.0f, w - w * 0.108f),
                                        juce::jmax (0.0f, h - h * 0.134f));
    const bool highlighted = down;
    const auto text = getTextColour();
    const auto lit = juce::Colour (0xffebebeb);

    // The component is declared opaque, so this fill must cover the corners outside the pill.
    g.fillAll (juce::Colour (0xff343548));

    juce::Path pill;
    pill.addRoundedRectangle (inner, inner.getHeight() * 0.5f);
    g.setColour (juce::Colour (0xff292a39));
    g.fillPath (pill);

    if (highlighted)
    {
        g.setColour (lit);
        g.strokePath (pill, juce::PathStrokeType (h * 0.026f));
    }

    // Truncated to whole pixels: a height of 40 gives 12.8, hence 12.
    const auto s = (float) juce::jmax (0, (int) (h * 0.32f));
    g.setColour (juce::Colour (0xff343548));
    g.fillEllipse ((float) (int) (w * 0.89f), (float) (int) (h * 0.10f) + h * 0.01f, s, juce::jmax (0.0f, s - h * 0.02f));

    const auto iconColour = highlighted ? lit : text;
    TQResources::drawIcon (g, TQResources::getIcon ("DRAGMIDI_default"), inner.reduced (w * 0.32f, h * 0.10f),
                           iconColour, juce::RectanglePlacement::centred);
    TQResources::drawIcon (g, TQResources::getIcon ("redoOn"),
                           { (float) (int) (w * 0.89f) + s * 0.5f, h * 0.03f, s, s }, iconColour,
                           juce::RectanglePlacement::centred);

    if (trackIndex > 0)
    {
        // With a pill wider than tall this is a square at its left end: height 40 gives an inner
        // height of 34.64, less 11.76, so 22.88 each way.
        juce::Rectangle<float> area (inner.getX() + h * 0.147f, inner.getY() + h * 0.147f,
                                     juce::jmax (0.0f, juce::jmin (inner.getWidth(), inner.getHeight()) - h * 0.294f),
                                     juce::jmax (0.0f, inner.getHeight() - h * 0.294f));
        area = area.translated (area.getWidth() * 0.03f, area.getHeight() * 0.036f);
        g.setColour (text);
        g.setFont (TQResources::getNexaBoldFont (h * 0.3f, 0.1f));
        g.drawFittedText (juce::String ((int) trackIndex), area.toNearestInt(), juce::Justification::centred, 1);
    }
}
