#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>

class TQManager;
class TQMasterLevels;

/** Two level bars of a track (channel 0 to 7) or of the master bus (channel 9), following the
    audio side's peaks every 20 ms. The left bar shows the right channel, the right bar the left.
    A tick repaints only when what the bars show has changed: a silent meter costs no painting. */
class TQVolumeMeterView : public juce::Component,
                          private juce::Timer
{
public:
    static constexpr std::uint8_t masterChannel = 9;
    static constexpr float floorLevel = 0.01f;

    TQVolumeMeterView (TQManager& manager, std::uint8_t channel, bool narrowBars);
    ~TQVolumeMeterView() override;

    /** Where the master readings come from; by default the processor of the editor that
        holds the meter. */
    void setMasterLevels (TQMasterLevels* source) noexcept   { masterLevels = source; }

    float getLevelA() const noexcept   { return levelA; }
    float getLevelB() const noexcept   { return levelB; }

    /** One timer tick (also what the timer runs). */
    void update();

    void paint (juce::Graphics& g) override;

private:
    void timerCallback() override   { update(); }
    const TQMasterLevels* findMasterLevels() const;
    juce::Colour getBarColour() const;

    /** The height of a bar for a level: nothing below the floor, full height from 1 up. */
    static float shownLevel (float level) noexcept   { return level < floorLevel ? 0.0f : juce::jmin (level, 1.0f); }

    TQManager& manager;
    const std::uint8_t channel;
    const bool narrowBars;
    TQMasterLevels* masterLevels = nullptr;
    float levelA = 0.0f, levelB = 0.0f;

    // What the last repaint asked for showed.
    float shownA = 0.0f, shownB = 0.0f;
    juce::Colour shownColour;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TQVolumeMeterView)
};
