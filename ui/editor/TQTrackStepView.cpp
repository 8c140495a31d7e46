/*
 * Paints one step cell from a live reference to its step and from the flags its row sets on it, so
 * a change of either needs only a repaint. The flam view overrides the lane; otherwise the lane
 * decides between a plain on/off cell, a note name with arrows, and a value bar. The bar's
 * rectangle is kept after painting because the row uses it to detect double clicks on the value.
 * The text helpers turn stored numbers into what the cell shows.
 */
#include "TQTrackStepView.h"

#include "TQDefaultLAF.h"
#include "TQResources.h"
#include "TQStepNames.h"

juce::String panValueText (std::int8_t pan)
{
    if (pan < 0)
        return "L" + juce::String (-(int) pan);

    if (pan == 0)
        return "C";

    return "R" + juce::String ((int) pan);
}

juce::String noteNameText (int note)
{
    if (note < 0 || note > 127)
        return {};

    // Whole octaves are counted from -2: note 60 gives 60 / 12 - 2 = 3, and note 0 gives octave
    // -2.
    return juce::String (TQStepNames::noteNames[(size_t) (note % 12)]) + juce::String (note / 12 - 2);
}

int densityRepeatCount (int density) noexcept
{
    return TQTrackBase::densityHits[(size_t) juce::jlimit (0, (int) TQTrackBase::densityHits.size() - 1, density)];
}

namespace
{
juce::Colour dimmed (juce::Colour c, float g)
{
    // Only the alpha is scaled, so a dimmed cell lets the row's background through; the cap keeps
    // a factor above 1 from wrapping round in the 8-bit value.
    return c.withAlpha ((juce::uint8) juce::jmin (255, juce::roundToInt ((float) c.getAlpha() * g)));
}

const juce::Colour emptyCell { 0xff343548 };
} // namespace

TQTrackStepView::TQTrackStepView (TQTrack& t, const TQTrackBase::Step& s, int stepIndex)
    : track (t), step (s), index ((std::uint8_t) stepIndex)
{
    // The row recognises its step cells by the "sw" prefix when it looks for the one under the
    // mouse, so the prefix must stay the same in both places.
    setComponentID ("sw" + juce::String (stepIndex));
    setInterceptsMouseClicks (false, false);
}

void TQTrackStepView::paint (juce::Graphics& g)
{
    const auto w = (float) getWidth(), h = (float) getHeight();
    const auto& settings = track.getSettings();
    const int ci = settings.getColourIndex();
    // Steps outside the track's range are drawn at 40 percent of their opacity.
    const auto dim = inRange ? 1.0f : 0.4f;
    const bool on = step.active;

    const auto base = on ? dimmed (TQPalette::bright (ci), dim)
                         : (hasSample ? dimmed (TQPalette::dark (ci), dim) : emptyCell);
    // The playing colour is made opaque first, then covered with white at about three quarters, so
    // the playing step stands out equally inside and outside the range.
    const auto tint = base.withAlpha ((juce::uint8) 255).overlaidWith (juce::Colours::white.withAlpha ((juce::uint8) 191));
    const auto mark = on ? TQPalette::textOn (ci) : TQPalette::bright (ci);

    if (lane == TQSequencerMode::steps && ! flamView)
    {
        g.fillAll (playing ? tint : base);

        if (step.lock)
            TQResources::drawIcon (g, TQResources::getIcon ("lockblack"), { 0.0f, 0.4f * h, w, 0.2f * h }, mark,
                                   juce::RectanglePlacement::centred);

        const auto group = (size_t) (index / 4);

        // Two dividing lines split the cell into thirds when its group of four has join value 3;
        // the limit of 8 on the group guards the array access.
        if (! settings.isTripletMode() && group < 8 && track.getJoinGroups()[0][group] == 3)
        {
            g.setColour (juce::Colour (0xff252533));
            g.fillRect (w / 3.0f, 0.0f, 1.0f, h);
            g.fillRect (2.0f * w / 3.0f, 0.0f, 1.0f, h);
        }

        return;
    }

    // In the value views a playing cell shows no value, and barArea keeps the rectangle of an
    // earlier paint.
    if (playing)
    {
        g.fillAll (tint);
        return;
    }

    g.setFont (TQResources::getNexaBoldFont (0.2f * h, 0.1f));

    if (lane == TQSequencerMode::pitch && ! flamView)
    {
        g.fillAll (step.lock ? base.withMultipliedAlpha (0.7f) : base);
        const auto text = dimmed (mark, dim);
        g.setColour (text);
        g.drawFittedText (noteNameText (step.pitch), getLocalBounds(), juce::Justification::centred, 1);
        TQResources::drawIcon (g, TQResources::getIcon ("arrowwhiteup"), { 0.0f, 0.115f * h, w, 0.07f * h }, text,
                               juce::RectanglePlacement::centred);
        TQResources::drawIcon (g, TQResources::getIcon ("arrowwhitedown"), { 0.0f, 0.815f * h, w, 0.07f * h }, text,
                               juce::RectanglePlacement::centred);
        return;
    }

    g.fillAll (on ? dimmed (TQPalette::medium (ci), dim)
                  : (hasSample ? dimmed (TQPalette::dark (ci), dim) : emptyCell));

    float f = 0.0f;
    juce::String text;

    if (flamView)
    {
        f = (float) step.flam / 120.0f;
        text = juce::String ((int) step.flam);
    }
    else if (lane == TQSequencerMode::density)
    {
        f = (float) step.density / 5.0f;
        text = juce::String (densityRepeatCount (step.density));
    }
    else if (lane == TQSequencerMode::volume)
    {
        f = (float) step.volume / 127.0f;
        text = juce::String ((int) step.volume);
    }
    else
    {
        // Pan is signed, so it is moved up by 50 first: -50 gives 0, 0 gives 0.5 and 50 gives 1.
        f = (float) ((int) step.pan + 50) / 100.0f;
        text = panValueText (step.pan);
    }

    // Values from a damaged document stay inside the cell.
    f = juce::jlimit (0.0f, 1.0f, f);
    // The bar is a quarter of the cell high and slides over the other three quarters. In a cell 40
    // high, 0 puts its top at 30, 0.5 at 15 and 1 at 0.
    barArea = { 0.0f, 0.75f * h * (1.0f - f), w, 0.25f * h };
    g.setColour (dimmed (TQPalette::bright (ci), dim));
    g.fillRect (barArea);
    g.setColour (TQPalette::textOn (ci));
    g.drawFittedText (text, barArea.toNearestInt(), juce::Justification::centred, 1);
}
