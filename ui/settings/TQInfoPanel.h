#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <memory>

/** The help overlay: product name and version, a short help text, six link buttons, the
    credits and the logo. The whole panel is a button without an action of its own: the editor
    listens to it and closes the overlay on a click outside the links. */
class TQInfoPanel : public juce::Button
{
public:
    /** A tile with an image and a caption that opens its address in the default browser. */
    class TQHyperlinkButton : public juce::Button
    {
    public:
        TQHyperlinkButton (const juce::String& caption, const juce::URL& target,
                           const juce::String& normalImage, const juce::String& hoverImage);

        void clicked() override;
        void paintButton (juce::Graphics& g, bool highlighted, bool down) override;

        const juce::String caption;
        const juce::URL target;
        std::unique_ptr<juce::Drawable> normalImage, hoverImage;
    };

    explicit TQInfoPanel (const juce::ColourGradient& gradient);

    void resized() override;
    void paintButton (juce::Graphics& g, bool highlighted, bool down) override;

    /** The six links in their order: Manual, Videos, Support, Website, Forum, Join Us. */
    TQHyperlinkButton& getLink (int index)   { return *links[(size_t) juce::jlimit (0, 5, index)]; }

    /** The address of the user manual: the build's address when it sets one, else the page
        the program ships (beside the program, in its shared data folder or in the build). */
    static juce::URL getManualUrl();

    /** Where the shipped manual is looked for, in order. */
    static juce::Array<juce::File> getManualCandidates();

    /** The credit names of one heading (0 developers, 1 design, 2 assistant), from the build. */
    static juce::StringArray getCredits (int heading);

    static const juce::String helpText;

private:
    std::array<std::unique_ptr<TQHyperlinkButton>, 6> links;
    const juce::ColourGradient& gradient;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TQInfoPanel)
};
