/*
 * Offers the factory library download and shows its progress. A click on the download button
 * starts the import in the preset manager, a timer copies the progress for the bar, and
 * factoryImportDone either hides the panel and refreshes the library or makes the button ready for
 * another try. Skipping cancels the import and hides the panel, which reopen can bring back. The
 * background continues the editor's gradient, and the text is painted around the buttons that
 * resized places.
 */
#include "TQFactoryPanel.h"

#include "TQPalette.h"
#include "TQPresetManager.h"
#include "TQResources.h"

#include <juce_audio_processors/juce_audio_processors.h>

#if TQ_FACTORY_ARCHIVE_SIZE_KNOWN
 #include "TQFactoryArchiveSize.h"
#else
// A build of the layers alone (the fuzz build) writes no archive.
inline constexpr long long factoryArchiveBytes = 0;
#endif

namespace
{
constexpr juce::uint32 accent = 0xffff6e81, white = 0xffffffff, grey = 0xff9398b7;

// Cuts off the fraction and never goes below zero, so a very small panel gives empty areas instead
// of negative ones.
int percentOf (int value, double percent) noexcept   { return juce::jmax (0, (int) ((double) value * percent / 100.0)); }

/** Takes up to that many pixels from the top of what remains. */
juce::Rectangle<int> takeTop (juce::Rectangle<int>& area, int height)
{
    return area.removeFromTop (juce::jlimit (0, area.getHeight(), height));
}

juce::Rectangle<int> takeBottom (juce::Rectangle<int>& area, int height)
{
    return area.removeFromBottom (juce::jlimit (0, area.getHeight(), height));
}

// Trims both sides without letting the width go negative. A width of 100 with an inset of 30
// leaves 40; a width of 10 with an inset of 8 loses 8 on the left and the remaining 2 on the
// right.
juce::Rectangle<int> insetSides (juce::Rectangle<int> r, int inset)
{
    return r.withTrimmedLeft (juce::jmin (inset, r.getWidth())).withTrimmedRight (juce::jmin (inset, juce::jmax (0, r.getWidth() - inset)));
}
} // namespace

TQFactoryPanel::TQFactoryPanel (TQPresetManager& p, std::function<void (bool)> refresh, juce::ColourGradient& gradient)
    : presets (p), refreshLibrary (std::move (refresh)), sharedGradient (gradient)
{
    downloadButton.setButtonText ("DOWNLOAD");
    downloadButton.drawShape = true;
    downloadButton.fillColour = TQPalette::transparent;
    downloadButton.fillOnColour = TQPalette::transparent;
    downloadButton.outlineColour = juce::Colour (accent);
    downloadButton.cornerPercent = 50.0f;
    downloadButton.fontPercent = 42.0f;
    downloadButton.textColour = juce::Colour (accent);
    downloadButton.textOnColour = juce::Colour (accent);
    // Same as the normal text colour, so the label does not fade while the button is disabled
    // during a download.
    downloadButton.textDisabledColour = juce::Colour (accent);
    downloadButton.textOverColour = juce::Colour (white);
    downloadButton.onClick = [this] { startDownload(); };
    addAndMakeVisible (downloadButton);

    skipButton.setButtonText ("SKIP");
    skipButton.fontPercent = 40.0f;
    skipButton.textColour = juce::Colour (white);
    skipButton.textOnColour = juce::Colour (white);
    skipButton.textOverColour = juce::Colour (accent);
    // Hides the panel but does not delete it, so it stays registered with the preset manager and
    // can be reopened.
    skipButton.onClick = [this]
    {
        presets.cancelFactoryImport (true);
        setVisible (false);
    };
    addAndMakeVisible (skipButton);

    progressBar.setColour (juce::ProgressBar::backgroundColourId, TQPalette::textBox);
    progressBar.setColour (juce::ProgressBar::foregroundColourId, juce::Colour (accent));
    progressBar.setPercentageDisplay (false);
    // Added without being made visible: the bar appears when a download starts.
    addChildComponent (progressBar);

    // The preset manager tells its listeners on the message thread, so the panel may touch
    // its buttons then.
    presets.addListener (this);
}

// Stops both sources of callbacks, the timer and the preset manager, before the buttons and the
// bar are destroyed.
TQFactoryPanel::~TQFactoryPanel()
{
    stopTimer();
    presets.removeListener (this);
}

// Shows the panel again with the download on offer. The second button now reads "Cancel" but keeps
// its click handler, so it still cancels the import and hides the panel. toFront gets false so
// that the panel does not take the keyboard focus.
void TQFactoryPanel::reopen()
{
    downloadButton.setVisible (true);
    downloadButton.setEnabled (true);
    progressBar.setVisible (false);
    skipButton.setButtonText ("Cancel");
    setVisible (true);
    toFront (false);
}

// Disabling the button keeps a second click from starting another import. Button, bar and timer
// are set up before importFactory is called, so factoryImportDone can undo them however soon it
// comes.
void TQFactoryPanel::startDownload()
{
    downloadButton.setEnabled (false);
    downloadButton.setButtonText ("DOWNLOADING...");
    shownProgress = 0.0;
    progressBar.setVisible (true);
    startTimerHz (30);
    presets.importFactory();
}

void TQFactoryPanel::factoryImportDone (bool installed)
{
    stopTimer();
    progressBar.setVisible (false);

    if (installed)
    {
        setVisible (false);

        // The callback may be empty, and calling an empty std::function throws.
        if (refreshLibrary)
            refreshLibrary (false);

        return;
    }

    // The import did not install, so the panel stays open and the button gets back the label and
    // the enabled state that startDownload took away.
    downloadButton.setVisible (true);
    downloadButton.setEnabled (true);
    downloadButton.setButtonText ("DOWNLOAD");
}

void TQFactoryPanel::timerCallback()
{
    // The download writes an atomic on its pool thread; the bar reads this copy.
    shownProgress = juce::jlimit (0.0, 1.0, presets.getImportProgress());
}

void TQFactoryPanel::resized()
{
    // Takes slices off the top and the bottom of one shrinking area, so the order of the calls
    // sets the layout. In a panel of 1000 by 1000 the download button is at 537 and 41 high, the
    // bar at 649 and 4 high, and the skip button at 888 and 50 high.
    const int W = getWidth(), H = getHeight();
    auto area = getLocalBounds();

    takeTop (area, percentOf (H, 53.786));
    downloadButton.setBounds (insetSides (takeTop (area, percentOf (H, 4.112)), percentOf (W, 42.78)));
    takeTop (area, percentOf (H, 7.18));
    progressBar.setBounds (insetSides (takeTop (area, percentOf (H, 0.4)), percentOf (W, 17.905)));

    takeBottom (area, percentOf (H, 6.22));
    skipButton.setBounds (takeBottom (area, percentOf (H, 5.0)));
}

void TQFactoryPanel::paint (juce::Graphics& g)
{
    const auto W = (float) getWidth(), H = (float) getHeight();

    // A copy, because the points are converted below: changing sharedGradient itself would shift
    // it again at each repaint.
    auto gradient = sharedGradient;
    auto* editor = findParentComponentOfClass<juce::AudioProcessorEditor>();

    // The gradient's points are in the editor's coordinates. Converting them to this panel's makes
    // the colours line up with the editor's background wherever the panel sits.
    if (editor != nullptr)
    {
        gradient.point1 = getLocalPoint (editor, gradient.point1);
        gradient.point2 = getLocalPoint (editor, gradient.point2);
    }

    const auto endColour = gradient.getNumColours() > 0 ? gradient.getColour (gradient.getNumColours() - 1) : TQPalette::gradientBottom;
    const auto yEnd = juce::jlimit (0.0f, H, gradient.point2.y);

    if (gradient.getNumColours() > 1 && yEnd > 0.0f)
    {
        g.setGradientFill (gradient);
        g.fillRect (0.0f, 0.0f, W, yEnd);
    }

    // The flat end colour starts one pixel above the gradient's end so that no seam shows. With a
    // height of 600 and an end at 400, the gradient covers 0 to 400 and the flat part 399 to 600.
    const auto from = juce::jmax (0.0f, yEnd - 1.0f);
    g.setColour (endColour);
    g.fillRoundedRectangle (0.0f, from, W, H - from, H * 0.005f);

    auto line = [&g, W] (float top, float height, float inset, const juce::String& text, const juce::Font& font, juce::uint32 colour)
    {
        g.setFont (font);
        g.setColour (juce::Colour (colour));
        g.drawText (text, juce::Rectangle<float> (inset, top, juce::jmax (0.0f, W - 2.0f * inset), height),
                    juce::Justification::centred, true);
    };

    // From here y runs down the page as the text is drawn. At a height of 1000 the title is at
    // 357, the first paragraph runs from about 430 to 490, and the second starts near 830.
    float y = H * 0.35704f;
    line (y, H * 0.03f, W * 0.409f, "Welcome to Tactera", TQResources::getWavehausBoldFont (H * 0.023f, 0.1f), accent);
    y += H * 0.03f + H * 0.04266f;

    // A paragraph: its lines one under the other from y, which it leaves below the last.
    auto paragraph = [&] (std::initializer_list<const char*> lines, const juce::Font& font, juce::uint32 colour)
    {
        for (auto* text : lines)
        {
            line (y, H * 0.02f, 0.0f, text, font, colour);
            y += H * 0.02f;
        }
    };

    // Kept in a named string because toRawUTF8 points into it, and the text must live until the
    // paragraph is drawn.
    const auto sizeLine = getSizeLine();
    paragraph ({ "The application will download and install the factory soundset,",
                 sizeLine.toRawUTF8(),
                 "After installation, you'll have the option to change or relocate the default library location." },
               TQResources::getWavehausBoldFont (H * 0.018f, 0.1f), white);

    // The gap leaves room for the download button and the progress bar, so it has to change
    // together with the percentages in resized.
    y += H * 0.34f;
    paragraph ({ "Downloading and installing the factory library is essential for the app to function properly, ",
                 "as it depends on the content provided to support its AI algorithms. Skipping this step will prevent",
                 "the app from operating as intended, so only bypass it if you are certain of what you're doing" },
               TQResources::getWavehausSemiBoldFont (H * 0.018f, 0.1f), grey);
}

// A negative size counts as 0, so the text never shows a minus.
juce::String TQFactoryPanel::sizeText (std::int64_t bytes)
{
    return "approximately " + juce::File::descriptionOfSizeInBytes (juce::jmax<std::int64_t> (0, bytes));
}

juce::String TQFactoryPanel::getSizeLine()
{
    return " which includes presets and audio samples (" + sizeText (offeredArchiveBytes()) + "). ";
}

std::int64_t TQFactoryPanel::offeredArchiveBytes() noexcept
{
    // This is 0 when the build does not know the archive's size, and the size line then reads
    // "approximately 0 bytes".
    return (std::int64_t) factoryArchiveBytes;
}
