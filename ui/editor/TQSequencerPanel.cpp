/*
 * Builds the settings strip and the track rows, lays them out, and keeps them in step with the
 * model through listener callbacks. Changes to a track's settings reach the strip only when that
 * track is the shown one, while row widgets follow their own track. A timer moves the playing
 * light and runs only during playback. Selection values count from one, with zero for all tracks,
 * whereas rows and track indexes count from zero. The model, strip and rows must exist before the
 * callbacks that use them can run.
 */
#include "TQSequencerPanel.h"

#include "TQDefaultLAF.h"

// The drop target base is constructed before trackViews exists. That works because its constructor
// only binds the reference and reads no row.
TQSequencerPanel::TQSequencerPanel (TQManager& m, TQEditorState& s)
    : TQSequencerDropTarget (m, trackViews), manager (m), editorState (s)
{
    setOpaque (true);
    // The panel itself takes no mouse clicks, but its children do.
    setInterceptsMouseClicks (false, true);

    // The strip comes first because the loop below adds the sample buttons to it. Its callback
    // uses copyColumns, which is created further down, so it must not be called before then.
    strip = std::make_unique<TQSequencerStrip> (*this, manager, editorState, [this] (bool on) { copyColumns->setVisible (on); });

    // Each row's widgets in turn: its sample button in the strip, its step row, the rest.
    const auto lane = manager.getSequencerMode();

    for (int j = 0; j < numTracks; ++j)
    {
        auto& track = trackAt (j);
        strip->addTrackSampleButton (j);
        // This listener can be added early because fileChanged needs only the strip. The manager,
        // track and dice listeners wait until all rows are built.
        track.getSample().addListener (this);

        auto& view = trackViews[(size_t) j];
        view = std::make_unique<TQTrackView> (manager, track);
        view->setLane (lane);
        view->setFlamView (manager.isFlamViewActive());
        addAndMakeVisible (*view);

        rows[(size_t) j] = std::make_unique<TQSequencerRow> (*this, manager, j, *view, [this, j] { openIconPicker (j); });
    }

    manager.addListener (this);

    for (int j = 0; j < numTracks; ++j)
    {
        trackAt (j).addListener (this);
        trackAt (j).getDice().addListener (this);
    }

    manager.getPlayhead().addListener (this);

    copyColumns = std::make_unique<TQCopyColumns> (*this, manager);

    // Listeners report later changes only, so the current lane and selection are applied by hand.
    strip->applyLaneRule (lane);
    selectedTrackChanged (manager.getSelectedTrack());

    // The playing steps move only while the transport plays: a stopped editor keeps no timer.
    if (manager.getPlayhead().isPlaying())
        startTimer (tickMilliseconds);
}

TQSequencerPanel::~TQSequencerPanel()
{
    // Listeners and timer go first, so no callback can reach a widget that is being destroyed. The
    // rows were built on the step views and are released before them.
    manager.removeListener (this);

    for (int j = 0; j < numTracks; ++j)
    {
        trackAt (j).removeListener (this);
        trackAt (j).getDice().removeListener (this);
        trackAt (j).getSample().removeListener (this);
    }

    manager.getPlayhead().removeListener (this);
    stopTimer();

    trackIconPopup.reset();
    copyColumns.reset();
    rows = {};
    strip.reset();
    trackViews = {};
}

int TQSequencerPanel::shownTrackIndex() const noexcept
{
    // Selection 3 gives index 2. Selection 0 would give -1 and is raised to 0, the first track.
    return juce::jmax (0, (int) manager.getSelectedTrack() - 1);
}

//==============================================================================
void TQSequencerPanel::resized()
{
    // The order matters: the strip is aligned with the first step row, which layOutRows must place
    // first, and copyColumns needs the rowsArea measured just before.
    juce::Rectangle<int> stripArea, rowsCell;
    splitStripAndRows (stripArea, rowsCell);
    layOutRows (rowsCell);
    strip->layOut (stripArea, trackViews[0]->getX(), trackViews[0]->getRight());
    placeIconPopup();
    measureRowsArea();
    copyColumns->layOut (rowsArea, *trackViews[0]);
}

void TQSequencerPanel::splitStripAndRows (juce::Rectangle<int>& stripArea, juce::Rectangle<int>& rowsCell) const
{
    using Track = juce::Grid::TrackInfo;
    using Fr = juce::Grid::Fr;

    juce::Grid outer;
    outer.columnGap = juce::Grid::Px (1);
    outer.rowGap = juce::Grid::Px (1);
    outer.templateColumns = { Track (Fr (1)) };
    // The gap is taken off before the fractions are shared: a panel 829 high leaves 828, split
    // into 92 for the strip and 736 for the rows.
    outer.templateRows = { Track (Fr (92)), Track (Fr (736)) };
    outer.items = { juce::GridItem(), juce::GridItem() };
    // The items have no components, so the layout moves nothing and only fills in the
    // currentBounds read below.
    outer.performLayout (getLocalBounds());
    stripArea = outer.items.getReference (0).currentBounds.getSmallestIntegerContainer();
    rowsCell = outer.items.getReference (1).currentBounds.getSmallestIntegerContainer();
}

void TQSequencerPanel::layOutRows (juce::Rectangle<int> rowsCell)
{
    using Track = juce::Grid::TrackInfo;
    using Fr = juce::Grid::Fr;

    // Track button, solo over mute, steps, clear and lock over the handles, meter.
    juce::Grid grid;
    grid.columnGap = juce::Grid::Px (1);
    grid.rowGap = juce::Grid::Px (1);
    grid.templateColumns = { Track (Fr (90)), Track (Fr (45)), Track (Fr (1780)), Track (Fr (122)), Track (Fr (8)) };

    for (int j = 0; j < numTracks; ++j)
        grid.templateRows.add (Track (Fr (1)));

    // Each row adds five items in column order. The empty ones at offsets 1 and 3 only reserve
    // cells, which the row then fills itself; row 2 finds them at indexes 11 and 13. Adding a
    // column means changing the factor 5 and these offsets.
    for (int j = 0; j < numTracks; ++j)
    {
        const auto r = (size_t) j;
        grid.items.add (juce::GridItem (*rows[r]->trackButton));
        grid.items.add (juce::GridItem());
        grid.items.add (juce::GridItem (*trackViews[r]));
        grid.items.add (juce::GridItem());
        grid.items.add (juce::GridItem (*rows[r]->meter));
    }

    grid.performLayout (rowsCell);

    auto cell = [&grid] (int index) { return grid.items.getReference (index).currentBounds.getSmallestIntegerContainer(); };
    // Half a percent of the panel's width: 10 pixels at 2000.
    const auto margin = (int) ((double) getWidth() * 0.5 / 100.0);

    for (int j = 0; j < numTracks; ++j)
        rows[(size_t) j]->layOut (cell (j * 5 + 1), cell (j * 5 + 3), margin);
}

void TQSequencerPanel::placeIconPopup()
{
    if (trackIconPopup == nullptr)
        return;

    const auto W = getWidth(), H = getHeight();
    // The side margins are 3.3 percent of the width: at 1000 the picker starts at 33 and is 934
    // wide.
    const auto x0 = (int) ((double) W * 3.3 / 100.0), y0 = (int) ((double) H * 0.5 / 100.0);
    trackIconPopup->setBounds (x0, y0 + (int) ((double) H * 0.8 / 100.0), juce::jmax (0, W - 2 * x0), juce::jmax (0, H - 2 * y0));
    trackIconPopup->toFront (true);
}

void TQSequencerPanel::measureRowsArea()
{
    const auto H = getHeight();
    const auto rowsTop = trackViews[0]->getY();
    const auto rowsHeight = juce::jmin (H, trackViews[7]->getBottom() - rowsTop);
    // The area is as tall as the rows together but is measured up from the panel's bottom edge,
    // over its full width. With a height of 829 and rows from 93 to 829, it is 736 high and starts
    // at 93.
    rowsArea = { 0, H - rowsHeight, getWidth(), rowsHeight };
}

void TQSequencerPanel::paint (juce::Graphics& g)
{
    g.fillAll (TQPalette::background);
    g.setColour (TQPalette::meterBackground);

    for (auto& row : rows)
        g.fillRect (row->meter->getBounds());
}

void TQSequencerPanel::paintOverChildren (juce::Graphics& g)
{
    // Paints the left 5 percent of a button, rounded down: 4 pixels for a width of 90. It runs
    // after the children are drawn, as the buttons would otherwise cover it.
    auto stripe = [&g] (juce::Rectangle<int> b, juce::Colour c)
    {
        g.setColour (c);
        g.fillRect (b.withWidth (juce::jmax (0, b.getWidth() * 5 / 100)));
    };

    stripe (strip->allButton->getBounds(), TQPalette::accentRed);

    for (int j = 0; j < numTracks; ++j)
        stripe (rows[(size_t) j]->trackButton->getBounds(), TQPalette::bright (trackAt (j).getSettings().getColourIndex()));
}

//==============================================================================
void TQSequencerPanel::timerCallback()
{
    auto& playhead = manager.getPlayhead();
    // A negative position counts as not playing for the lights, but the timer keeps ticking until
    // a step is reached.
    const bool playing = playhead.isPlaying() && playhead.getPosition() >= 0;

    // Stopped, this is the last tick: playingChanged starts the timer again.
    if (! playhead.isPlaying())
        stopTimer();

    for (auto& view : trackViews)
    {
        // A track whose clock is not running has no playing step; its row stays as it is.
        if (! playing || ! view->track.isRunning())
            continue;

        // The clamp keeps the index inside the row's cells.
        const auto step = juce::jmin<std::uint8_t> (view->track.getPlayingStep(), TQTrackBase::numSteps - 1);

        // Ticks come far more often than steps change, so cells are repainted only when the step
        // moves.
        if (step == view->playingStep)
            continue;

        if (view->playingStep != none)
        {
            auto& old = view->getCell (view->playingStep);
            old.playing = false;
            old.repaint();
        }

        auto& cell = view->getCell (step);
        cell.playing = true;
        cell.repaint();
        view->playingStep = step;
    }
}

void TQSequencerPanel::clearPlayingSteps()
{
    for (auto& view : trackViews)
    {
        // Goes through every cell instead of trusting playingStep, so no light is left behind.
        for (auto& cell : view->cells)
        {
            if (cell->playing)
            {
                cell->playing = false;
                cell->repaint();
            }
        }

        // With none stored, the next start lights its step even if it is the one playback stopped
        // on.
        view->playingStep = none;
    }
}

void TQSequencerPanel::playingChanged (bool playing)
{
    if (playing)
    {
        // Starting a running timer again would restart its countdown, so it is left alone.
        if (! isTimerRunning())
            startTimer (tickMilliseconds);
    }
    else
    {
        // The timer stops before the lights are cleared, so no later tick can light a step again.
        stopTimer();
        clearPlayingSteps();
    }
}

//==============================================================================
void TQSequencerPanel::sequencerModeChanged (TQSequencerMode lane)
{
    for (auto& view : trackViews)
        view->setLane (lane);

    strip->applyLaneRule (lane);
    strip->shiftComponent->repaint();
}

void TQSequencerPanel::flamViewActiveChanged (bool on)
{
    strip->showFlamView (on);

    for (auto& view : trackViews)
        view->setFlamView (on);
}

void TQSequencerPanel::selectedTrackChanged (std::uint8_t selected)
{
    for (auto& row : rows)
        row->showSelection (selected);

    strip->showSelection (selected);
    repaint();
}

void TQSequencerPanel::tracksSwapped (std::uint8_t a, std::uint8_t b)
{
    if (a >= numTracks || b >= numTracks)
        return;

    auto& actions = manager.getActionManager();
    actions.startAction();

    // A view stays with its track, so it is the views that change places in the array. The drop
    // target reads the same array and sees the new order at once.
    std::swap (trackViews[a], trackViews[b]);
    strip->swapTrackSampleButtons (a, b);

    // The handles stay in their rows and drag the view that now stands there; the side
    // buttons show the flags of the track they now act on.
    for (auto i : { a, b })
    {
        // Each row was built with a reference to its former view and must be given the new one.
        rows[i]->setView (*trackViews[i]);
        rows[i]->showTrackFlags();
    }

    trackViews[a]->dropHighlight = false;
    trackViews[a]->repaint();

    iconNameChanged (a, trackAt (a).getSettings().getIconName());
    iconNameChanged (b, trackAt (b).getSettings().getIconName());

    actions.endAction();
    // The swapped views still have their old bounds; the layout moves them to their new rows.
    resized();
}

void TQSequencerPanel::rangeChanged (std::uint8_t track, const TQTrackRange& range)
{
    // The strip shows one track at a time, so changes to other tracks are dropped here. While all
    // tracks are selected, index 0 passes.
    if (isShownTrack (track))
        strip->showRange (range);
}

void TQSequencerPanel::quantizationChanged (std::uint8_t track, TQNoteLength)
{
    if (isShownTrack (track))
        strip->showQuantization (trackAt (track).getSettings().getQuantization());
}

void TQSequencerPanel::shuffleChanged (std::uint8_t track, double amount)
{
    if (isShownTrack (track))
        strip->showShuffle (amount);
}

void TQSequencerPanel::soloChanged (std::uint8_t track, bool on)
{
    // The button only mirrors the model here; without dontSendNotification the change would come
    // back as if the user had clicked.
    if (track < numTracks)
        rows[track]->soloButton->setToggleState (on, juce::dontSendNotification);
}

void TQSequencerPanel::muteChanged (std::uint8_t track, bool on)
{
    if (track < numTracks)
        rows[track]->muteButton->setToggleState (on, juce::dontSendNotification);
}

void TQSequencerPanel::lockTrackChanged (std::uint8_t track, bool on)
{
    if (track >= numTracks)
        return;

    rows[track]->lockButton->setToggleState (on, juce::dontSendNotification);

    // Track 2 matches selection 3. While all tracks are selected the value is 0, which matches no
    // track, so a lock change leaves the strip as it is.
    if (manager.getSelectedTrack() == track + 1)
        strip->setEditable (! on);
}

void TQSequencerPanel::delayChanged (std::uint8_t track, double delay)
{
    if (isShownTrack (track))
        strip->showDelay (delay);
}

void TQSequencerPanel::colourIndexChanged (std::uint8_t track, std::uint8_t, std::uint8_t previous)
{
    if (track >= numTracks)
        return;

    rows[track]->showColour (previous, manager.getSelectedTrack() == track + 1);
    repaint();
}

void TQSequencerPanel::iconNameChanged (std::uint8_t track, juce::String)
{
    if (track >= numTracks)
        return;

    // An unknown name (an old or foreign document) shows the track's default icon.
    rows[track]->showIcon();
    // The colour display is refreshed too. The former colour is not known here, so 0 is passed for
    // it.
    colourIndexChanged (track, trackAt (track).getSettings().getColourIndex(), 0);
}

void TQSequencerPanel::tripletModeChanged (std::uint8_t track, bool)
{
    if (isShownTrack (track))
        strip->showTripletMode();
}

void TQSequencerPanel::pitchScaleChanged (std::uint8_t track, TQScale scale)
{
    if (isShownTrack (track))
        strip->showScale (scale.name, trackAt (track).getDice().getScaleRoot());
}

void TQSequencerPanel::scaleRootChanged (std::uint8_t track, std::uint8_t root)
{
    if (isShownTrack (track))
        strip->showScaleRoot (root);
}

void TQSequencerPanel::fileChanged (TQSample& sample)
{
    strip->sampleFileChanged (sample);
}

//==============================================================================
void TQSequencerPanel::setTrackIconPopup (std::unique_ptr<juce::Component> popup, std::function<void (int)> setTrack)
{
    // The old picker leaves the panel before the assignment below destroys it. Passing null just
    // removes it.
    if (trackIconPopup != nullptr)
        removeChildComponent (trackIconPopup.get());

    trackIconPopup = std::move (popup);
    setIconPopupTrack = std::move (setTrack);
    iconPopupTrack = -1;

    if (trackIconPopup != nullptr)
    {
        // Added without being shown; it stays hidden until openIconPicker. The resized call then
        // gives it its bounds.
        addChildComponent (*trackIconPopup);
        resized();
    }
}

void TQSequencerPanel::hideTrackIconPopup()
{
    if (trackIconPopup != nullptr)
        trackIconPopup->setVisible (false);
}

void TQSequencerPanel::openIconPicker (int row)
{
    if (! juce::isPositiveAndBelow (row, numTracks))
        return;

    // Row 2 corresponds to selection 3. The track is selected if the picker was last opened for
    // another row or all tracks are selected, unless it is selected already. Reopening the picker
    // for the same row leaves another single selection alone.
    if ((iconPopupTrack != row || manager.getSelectedTrack() == 0) && manager.getSelectedTrack() != row + 1)
        manager.setSelectedTrack ((std::uint8_t) (row + 1));

    // With the picker already open, only the selection above can change; the picker keeps its row.
    if (trackIconPopup != nullptr && trackIconPopup->isVisible())
        return;

    if (editorState.getCurrentEditorPanel() == TQEditorPanel::sampleEditor)
        editorState.setCurrentEditorPanel (TQEditorPanel::none);

    iconPopupTrack = row;

    // The picker learns its track before it becomes visible.
    if (setIconPopupTrack)
        setIconPopupTrack (row);

    if (trackIconPopup != nullptr)
    {
        trackIconPopup->toFront (true);
        trackIconPopup->setVisible (true);
    }
}
