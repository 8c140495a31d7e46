/*
 * Builds the controls for one track and turns their clicks, and whatever is dropped on the strip,
 * into calls on the track, its sample or the managers. Changes come back through the track and
 * sample listeners, which set the toggles without notification so that the click handlers do not
 * run again. Solo, mute, dice, clear and sample loads each run between startAction and endAction,
 * which must stay paired on every path. The drop highlight can span several lanes, so it is set
 * and cleared through the owner's list of lanes.
 */
#include "TQSampleLane.h"

#include "TQActionManager.h"
#include "TQButton.h"
#include "TQDefaultLAF.h"
#include "TQFilePatterns.h"
#include "TQManager.h"
#include "TQPalette.h"
#include "TQSampleButtonLibraryPanel.h"
#include "TQSampleManager.h"

namespace
{
// A preset's drag text is "p" followed by its key, so this accepts keys that begin with F, U or I.
// The letter belongs to the key and must survive when itemDropped() strips the "p".
bool startsWithPresetPrefix (const juce::String& text)
{
    return text.startsWith ("pF") || text.startsWith ("pU") || text.startsWith ("pI");
}

/** The first element of a preset drag's array, or an empty text. */
juce::String firstPresetText (const juce::var& description)
{
    if (auto* array = description.getArray(); array != nullptr && ! array->isEmpty())
        return array->getFirst().toString();

    return {};
}

} // namespace

//==============================================================================
TQSampleLane::TQSampleLane (TQManager& m, std::uint8_t index, Owner& o)
    : trackIndex (index),
      owner (o),
      manager (m),
      track (*m.getTrack (juce::jlimit (0, 7, (int) index))),
      sample (track.getSample())
{
    // An opaque component must cover its whole area, so every branch at the top of paint() has to
    // fill the background.
    setOpaque (true);
    setComponentID ("sLComponent");

    trackButton = std::make_unique<juce::TextButton> (juce::String (trackIndex + 1));
    // The look belongs to the owner and the button only points to it, so the destructor detaches
    // it again.
    trackButton->setLookAndFeel (&owner.getTrackButtonLook());
    trackButton->setComponentID ("sLTrack");
    trackButton->setWantsKeyboardFocus (false);
    // The state change is used instead of onClick because the preview has to start on the press
    // and end on the release.
    trackButton->onStateChange = [this] { previewStateChanged(); };
    addAndMakeVisible (*trackButton);

    auto makeToggle = [] (const char* caption, juce::Colour fillOn, juce::Colour textOn)
    {
        auto b = std::make_unique<TQTextButton> (juce::Colours::transparentBlack);
        b->setButtonText (caption);
        b->drawShape = true;
        b->cornerPercent = 5.0f;
        b->fillColour = TQPalette::buttonFill;
        b->fillOnColour = fillOn;
        b->fontPercent = 36.0f;
        b->textColour = TQPalette::secondaryText;
        b->textOnColour = textOn;
        b->setClickingTogglesState (true);
        b->setWantsKeyboardFocus (false);
        return b;
    };

    soloButton = makeToggle ("S", TQPalette::soloFill, juce::Colour (0xffe33161));
    soloButton->roundTopRight = soloButton->roundBottomRight = false;
    // The listeners report only later changes, so the toggles made here take their first state
    // from the track's settings.
    soloButton->setToggleState (track.getSettings().isSolo(), juce::dontSendNotification);
    soloButton->onClick = [this] { soloClicked(); };
    soloButton->setComponentID ("sLSolo");
    addAndMakeVisible (*soloButton);

    muteButton = makeToggle ("M", juce::Colour (0xff61615b), juce::Colour (0xffccdb9b));
    muteButton->setToggleState (track.getSettings().isMuted(), juce::dontSendNotification);
    muteButton->onClick = [this] { muteClicked(); };
    muteButton->setComponentID ("sLMute");
    addAndMakeVisible (*muteButton);

    auto makeImageButton = [] (const char* normal, const char* down, const char* on)
    {
        auto b = std::make_unique<TQDrawableButton> (juce::Colours::transparentBlack);
        b->drawShape = true;
        b->cornerPercent = 5.0f;
        b->fillColour = TQPalette::buttonFill;
        b->setIcons (normal, down != nullptr ? juce::String (down) : juce::String(),
                     on != nullptr ? juce::String (on) : juce::String());
        b->imageMarginPercent = 33.0f;
        b->setWantsKeyboardFocus (false);
        return b;
    };

    diceButton = makeImageButton ("dicegrey", "dicebright", nullptr);
    diceButton->fillDownColour = TQPalette::pressedFill;
    diceButton->onClick = [this] { diceClicked(); };
    diceButton->setComponentID ("sLDice");
    addAndMakeVisible (*diceButton);

    lockButton = makeImageButton ("lockinactivelibrary", nullptr, "locktrackactive");
    lockButton->fillOnColour = TQPalette::soloFill;
    lockButton->setClickingTogglesState (true);
    lockButton->setToggleState (track.getSettings().isSampleLocked(), juce::dontSendNotification);
    lockButton->onClick = [this] { lockClicked(); };
    lockButton->setComponentID ("sLDice");
    addAndMakeVisible (*lockButton);

    clearButton = makeImageButton ("backspace", "backspacedown", nullptr);
    clearButton->roundTopLeft = clearButton->roundBottomLeft = false;
    clearButton->fillDownColour = TQPalette::pressedFill;
    clearButton->onClick = [this] { clearClicked(); };
    clearButton->setComponentID ("sLClear");
    addAndMakeVisible (*clearButton);

    sampleButton = std::make_unique<TQSampleButtonLibraryPanel> (manager, trackIndex);
    sampleButton->cornerPercent = 5.0f;
    sampleButton->textHeightPercent = 35.0f;
    sampleButton->onClick = [this] { chooseSampleFile(); };
    sampleButton->setComponentID ("sLSample");
    sampleButton->setWantsKeyboardFocus (false);
    addAndMakeVisible (*sampleButton);

    // Registered last, when all the buttons exist, because the callbacks use them without a null
    // test.
    track.addListener (this);
    sample.addListener (this);
}

TQSampleLane::~TQSampleLane()
{
    sample.removeListener (this);
    track.removeListener (this);
    trackButton->setLookAndFeel (nullptr);
}

// This changes only the stored index and the caption. The handlers ask the track itself through
// currentIndex(), so they act on the right track even before this call.
void TQSampleLane::setTrackIndex (std::uint8_t newIndex)
{
    trackIndex = newIndex;
    const juce::String caption (newIndex + 1);

    if (trackButton->getButtonText() != caption)
    {
        trackButton->setButtonText (caption);
        trackButton->repaint();
    }

    repaint();
}

//==============================================================================
void TQSampleLane::previewStateChanged()
{
    auto& player = manager.getPreviewPlayer();

    // This runs on every change of the button's state, hovering included, so stop() is also called
    // when no preview is playing.
    if (trackButton->getState() == juce::Button::buttonDown)
        player.play (tqk::File (sample.getFile().fullPath), {});
    else
        player.stop();
}

void TQSampleLane::soloClicked()
{
    auto& actions = manager.getActionManager();
    actions.startAction();
    // The button toggles itself before onClick runs, so its state is already the wanted new value.
    track.setSolo (soloButton->getToggleState());
    actions.endAction();
}

void TQSampleLane::muteClicked()
{
    auto& actions = manager.getActionManager();
    actions.startAction();
    track.setMute (muteButton->getToggleState());
    actions.endAction();
}

// The index is read from the track at the time of the click, so a roll after a swap still reaches
// the track this lane shows.
void TQSampleLane::diceClicked()
{
    auto& actions = manager.getActionManager();
    actions.startAction();
    manager.getSampleManager().loadRandomSampleFromFolder (currentIndex());
    actions.endAction();
}

// Unlike solo and mute, the lock is set without startAction and endAction.
void TQSampleLane::lockClicked()
{
    track.setSampleLock (lockButton->getToggleState());
}

void TQSampleLane::clearClicked()
{
    // An empty lane returns before startAction, so no action is opened for nothing.
    if (! sample.isLoaded())
        return;

    auto& actions = manager.getActionManager();
    actions.startAction();
    sample.clearFile();
    actions.endAction();
    repaint();
}

void TQSampleLane::chooseSampleFile()
{
    const auto current = sample.getFile();
    auto start = owner.getDialogs().getLastSampleFolder();

    // The dialog opens beside the current sample if that file still exists, otherwise in the
    // folder shared by the library's dialogs.
    if (! current.isEmpty() && current.getFile().exists())
        start = current.getFile().getParentDirectory();

    auto chooser = std::make_unique<juce::FileChooser> ("Load audio file [Track " + juce::String (currentIndex() + 1) + "]..",
                                                        start, anyCaseFilePatterns (manager.getSampleManager().getAudioWildcard()),
                                                        true, false, this);

    owner.getDialogs().launchChooser (std::move (chooser), juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                                      [safe = juce::WeakReference<TQSampleLane> (this)] (const juce::Array<juce::URL>& results)
                                      {
                                          if (auto* lane = safe.get())
                                              lane->sampleFileChosen (results);
                                      });
}

void TQSampleLane::sampleFileChosen (const juce::Array<juce::URL>& results)
{
    // A cancelled dialog gives an empty list, and the track keeps its sample.
    if (results.isEmpty())
        return;

    const auto url = results.getFirst();

    if (url.isEmpty() || ! url.isLocalFile())
        return;

    const auto file = url.getLocalFile();

    if (file.existsAsFile())
        owner.getDialogs().getLastSampleFolder() = file.getParentDirectory();

    auto& actions = manager.getActionManager();
    actions.startAction();
    manager.getSampleManager().loadSampleIntoTrack (tqk::File (file), currentIndex(), true, false, true);
    actions.endAction();
}

//==============================================================================
void TQSampleLane::setDragOver (bool on)
{
    if (dragOver == on)
        return;

    dragOver = on;
    repaint();
}

// A lane can be null, as the owner returns for an index it does not have, and is then skipped.
void TQSampleLane::setAllDragOver (bool on)
{
    for (int i = 0; i < TQSession::numTracks; ++i)
        if (auto* lane = owner.getSampleLane (i))
            lane->setDragOver (on);
}

void TQSampleLane::paint (juce::Graphics& g)
{
    const auto colourIndex = (int) track.getSettings().getColourIndex();

    if (dragOver)
        g.fillAll (TQPalette::bright (colourIndex));
    else if (manager.getSelectedTrack() == currentIndex() + 1)
        g.fillAll (TQPalette::midDark (colourIndex));
    else
        g.fillAll (TQPalette::listBackground);

    if (sample.isLoaded())
    {
        const auto W = getWidth(), H = getHeight();
        // The strip at the left edge marks a loaded sample. W 600 and H 100 give d = 1 and a width
        // of 3.6, cut to 3, so it covers 3 by 98 pixels. Below a width of 167 it rounds down to
        // nothing, and below a height of 100 the gap d is 0.
        const auto d = H / 100;
        g.setColour (TQPalette::bright (colourIndex));
        g.fillRect (0, d, juce::jmax (0, juce::jmin (W, (int) ((float) W * 0.6f / 100.0f))), juce::jmax (0, H - 2 * d));
    }
}

void TQSampleLane::resized()
{
    const auto W = getWidth(), H = getHeight();
    // The inset is 4 % of the height on all four sides: 2 pixels at a height of 50.
    const auto i = (int) ((float) H * 4.0f / 100.0f);

    juce::Grid grid;
    using Track = juce::Grid::TrackInfo;
    using juce::Grid;

    for (int c = 0; c < 6; ++c)
        grid.templateColumns.add (Track (Grid::Fr (1)));

    grid.templateRows = { Track (Grid::Fr (1)), Track (Grid::Fr (1)) };
    grid.columnGap = Grid::Px (1.5f);
    grid.rowGap = Grid::Px (2.0f);

    // withArea takes row start, column start, row end and column end, and the ends are exclusive.
    // The track button thus fills both rows of column 1, and the sample button fills columns 2 to
    // 6 of the second row.
    grid.items = {
        juce::GridItem (*trackButton).withArea (1, 1, 3, 2),
        juce::GridItem (*soloButton).withArea (1, 2),
        juce::GridItem (*muteButton).withArea (1, 3),
        juce::GridItem (*diceButton).withArea (1, 4),
        juce::GridItem (*lockButton).withArea (1, 5),
        juce::GridItem (*clearButton).withArea (1, 6),
        juce::GridItem (*sampleButton).withArea (2, 2, 3, 7),
    };

    grid.performLayout ({ i, i, juce::jmax (0, W - 2 * i), juce::jmax (0, H - 2 * i) });
}

//==============================================================================
bool TQSampleLane::isLaneDragDescription (const juce::var& description)
{
    // An array means presets and plain text means a sample. Only the first entry is examined, and
    // an empty array gives an empty text, which no prefix matches.
    if (description.isArray())
        return startsWithPresetPrefix (firstPresetText (description));

    return description.toString().startsWith ("sf");
}

bool TQSampleLane::isInterestedInDragSource (const SourceDetails& details)
{
    return isLaneDragDescription (details.description);
}

void TQSampleLane::itemDragEnter (const SourceDetails& details)
{
    // A preset changes every track; a sample only this one.
    if (details.description.isArray())
        setAllDragOver (true);
    else
        setDragOver (true);
}

void TQSampleLane::itemDragExit (const SourceDetails&)
{
    // Clearing every lane covers both cases of itemDragEnter(), whether it lit one lane or all of
    // them.
    setAllDragOver (false);
}

void TQSampleLane::itemDropped (const SourceDetails& details)
{
    const auto& description = details.description;

    if (description.isArray())
    {
        const auto first = firstPresetText (description);

        if (startsWithPresetPrefix (first))
            manager.loadPreset (first.substring (1), LoadingMode::everything);

        setAllDragOver (false);
        return;
    }

    const auto text = description.toString();

    // A file that is not audio is no sample, whatever the text that carried it.
    const auto path = text.substring (2);

    // The pattern test decides only for files that exist; a path that is relative or names no file
    // goes on to the loader. The absolute path test comes first because juce::File expects an
    // absolute path.
    if (text.startsWith ("sf") && (! juce::File::isAbsolutePath (path) || ! juce::File (path).existsAsFile()
                                   || matchesAnyCase (juce::File (path), manager.getSampleManager().getAudioWildcard())))
    {
        auto& actions = manager.getActionManager();
        actions.startAction();
        manager.getSampleManager().loadSampleIntoTrack (tqk::File (path), currentIndex(), false, false, true);
        actions.endAction();
    }

    // A sample drag lit only this lane, so clearing this one is enough.
    setDragOver (false);
}

//==============================================================================
bool TQSampleLane::hasAudioEnding (const juce::String& path, const juce::String& audioWildcard)
{
    // "kick.wav" gives "wav", which occurs in a pattern list such as "*.wav;*.aif". A path of
    // three characters or fewer is used whole, and an empty one counts as a match.
    const auto tail = path.length() > 3 ? path.substring (path.length() - 3) : path;
    return tail.isEmpty() || audioWildcard.containsIgnoreCase (tail);
}

bool TQSampleLane::isInterestedInFileDrag (const juce::StringArray& files)
{
    // This is a quick test of the first file only, while the drag is still moving. filesDropped()
    // checks each file properly.
    return hasAudioEnding (files.isEmpty() ? juce::String() : files[0], manager.getSampleManager().getAudioWildcard());
}

void TQSampleLane::fileDragEnter (const juce::StringArray&, int, int)
{
    // This lights just the lane under the pointer; the next fileDragMove() lights one lane for
    // each file.
    setDragOver (true);
}

void TQSampleLane::fileDragMove (const juce::StringArray& files, int, int)
{
    setAllDragOver (false);

    // The files take consecutive lanes from this one and wrap at the end: with eight tracks, three
    // files over index 6 light 6, 7 and 0. The limit keeps a longer list from going round twice.
    for (int i = 0; i < juce::jmin (files.size(), TQSession::numTracks); ++i)
        if (auto* lane = owner.getSampleLane ((currentIndex() + i) % TQSession::numTracks))
            lane->setDragOver (true);
}

void TQSampleLane::fileDragExit (const juce::StringArray&)
{
    setAllDragOver (false);
}

void TQSampleLane::filesDropped (const juce::StringArray& files, int, int)
{
    // Only audio files that exist are loaded; any other entry keeps its track's sample, so
    // that the files still land in the lanes that were lit for them.
    juce::StringArray audio;
    const auto& patterns = manager.getSampleManager().getAudioWildcard();

    for (auto& path : files)
    {
        const bool isAudio = juce::File::isAbsolutePath (path) && juce::File (path).existsAsFile()
                             && matchesAnyCase (juce::File (path), patterns);
        // A rejected file leaves an empty text in its place instead of being removed, so later
        // files do not move up a lane: a.wav, notes.txt and b.wav become a.wav, an empty text and
        // b.wav.
        audio.add (isAudio ? path : juce::String());
    }

    auto& actions = manager.getActionManager();
    actions.startAction();
    manager.getSampleManager().loadSamplesIntoTracks (audio, currentIndex());
    actions.endAction();
    setAllDragOver (false);
}

//==============================================================================
void TQSampleLane::soloChanged (std::uint8_t index, bool on)
{
    // The callback names the track it is about, and news of any other track must not move this
    // lane's button.
    if (index == currentIndex())
        soloButton->setToggleState (on, juce::dontSendNotification);
}

void TQSampleLane::muteChanged (std::uint8_t index, bool on)
{
    if (index == currentIndex())
        muteButton->setToggleState (on, juce::dontSendNotification);
}

void TQSampleLane::sampleLockChanged (std::uint8_t, bool on)
{
    lockButton->setToggleState (on, juce::dontSendNotification);
}

void TQSampleLane::fileChanged (TQSample&)
{
    // The strip at the left edge depends on whether a sample is loaded. The sample button listens
    // to the sample itself and updates its own caption.
    repaint();
}
