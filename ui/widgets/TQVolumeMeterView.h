#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <utility>

class TQManager;
class TQMasterLevels;

/** Two level bars of a track (channel 0 to 7) or of the master bus (channel 9), following the
    audio side's peaks every 20 ms. The left bar shows the right channel, the right bar the left.
    A tick repaints only when what the bars show has changed: a silent meter costs no painting.
    All meters tick together from one timer, which wakes the message thread once per tick; it
    stops when every meter's readings are silent and its bars have fallen, and levelsRose()
    starts it again. */
class TQVolumeMeterView : public juce::Component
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

    /** How many ticks have asked for a repaint so far (for diagnostics and tests). */
    int getNumRepaintsAsked() const noexcept   { return repaintsAsked; }

    /** One tick (also what the meters' timer runs); false when the meter has nothing left to
        show until its readings rise again. */
    bool update();

    /** Tells the meters that a level they read has risen from silence, waking their timer if
        it sleeps. The render calls it; any thread, the audio thread included: it raises a flag
        that tqk::RealtimeQueueDrainer collects, and posts nothing. */
    static void levelsRose() noexcept;

    /** Whether the meters' timer runs (for tests and diagnostics). */
    bool isClockRunning() const noexcept   { return clock->isRunning(); }

    void paint (juce::Graphics& g) override;

private:
    /** The one timer of all meters. */
    class Clock : private juce::Timer,
                  private juce::AsyncUpdater
    {
    public:
        static constexpr int tickMilliseconds = 20;

        Clock();
        ~Clock() override;

        void add (TQVolumeMeterView& meter);
        void remove (TQVolumeMeterView& meter);
        bool isRunning() const noexcept   { return isTimerRunning(); }

    private:
        void timerCallback() override;
        void handleAsyncUpdate() override;   // levels rose: tick now, and on
        juce::Array<TQVolumeMeterView*> meters;
    };

    juce::SharedResourcePointer<Clock> clock;
    const TQMasterLevels* findMasterLevels() const;
    juce::Colour getBarColour() const;

    /** Visible, and so is every parent up to a window on the desktop. */
    bool isInShownWindow() const;

    /** The readings of the meter's source now (left, right). */
    std::pair<float, float> readLevels() const;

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
    int repaintsAsked = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TQVolumeMeterView)
};
