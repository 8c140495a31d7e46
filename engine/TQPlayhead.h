#pragma once

#include "TQRenderLock.h"
#include "tqkListenerList.h"

#include <array>
#include <atomic>
#include <cstdint>

/** Index 0 to 11 into the playhead's note-length table; 7 is a sixteenth. */
using TQNoteLength = std::uint8_t;

/** The transport: sample rate, position, tempo, play state, host sync, performance mode and
    the note lengths in samples from which every track's step clock is derived. */
class TQPlayhead
{
public:
    class Listener
    {
    public:
        /** Calls that can wait for the message thread at once (see tqk::ListenerList): four
            kinds, each superseding itself. */
        static constexpr int queuedCallCapacity = 32;

        virtual ~Listener() = default;
        virtual void syncToHostChanged (bool) {}
        virtual void performanceModeChanged (bool) {}
        virtual void playingChanged (bool) {}
        virtual void tempoChanged (double) {}
    };

    static constexpr int numNoteLengths = 12;
    static constexpr TQNoteLength sixteenthNote = 7;
    static constexpr TQNoteLength quarterNote = 3;
    static constexpr double defaultTempo = 120.0;

    /** The exact fractions of a whole note, whole note to sixty-fourth, with triplets. */
    static constexpr std::array<double, numNoteLengths> noteLengthFactors
    {
        1.0, 0.5, 1.0 / 3.0, 0.25, 1.0 / 6.0, 0.125, 1.0 / 12.0, 0.0625, 1.0 / 24.0, 0.03125, 1.0 / 48.0, 0.015625
    };

    static bool isTripletNoteLength (int index) noexcept   { return index >= 2 && index <= 10 && index % 2 == 0; }

    /** True for a tempo the transport can run at: finite and above zero. */
    static bool isValidTempo (double bpm) noexcept;

    /** The callback lock of the processor that renders, or null for a playhead of its own. */
    explicit TQPlayhead (const TQRenderLock* callbackLock);

    /** Ignored (kept as it is) for a tempo of zero, below zero or not finite. */
    void setTempo (double bpm);
    void setPlaying (bool shouldPlay, bool restart);
    void setSyncToHost (bool on);
    void setPerformanceMode (bool on);

    /** Stores a new sample rate (ignored unless finite and positive) and recomputes the lengths. */
    void setSampleRate (double newSampleRate);
    void recomputeLengths();

    /** True when the transport advances by itself: not following the host, or in performance mode. */
    bool runsOwnClock() const noexcept   { return ! syncToHost.load() || performanceMode.load(); }

    // Read by the render, the user interface, the MIDI export and the offline render. The
    // rate and the lengths are rewritten on the audio thread (host sync): each value is an
    // atomic of its own.
    double getSampleRate() const noexcept            { return sampleRate.load(); }
    double getSamplesPerWholeNote() const noexcept   { return samplesPerWholeNote.load(); }
    double getTempo() const noexcept                 { return tempo.load(); }
    bool isPlaying() const noexcept                  { return playing.load(); }
    bool isSyncedToHost() const noexcept             { return syncToHost.load(); }
    bool isInPerformanceMode() const noexcept        { return performanceMode.load(); }

    double getNoteLength (int index) const noexcept   { return noteLengths[(size_t) juce::jlimit (0, numNoteLengths - 1, index)]; }
    double getCellLength (int index) const noexcept   { return cellLengths[(size_t) juce::jlimit (0, numNoteLengths - 1, index)]; }

    /** The transport position in samples, shared between the render and every other thread. */
    std::int64_t getPosition() const noexcept           { return position.load (std::memory_order_relaxed); }
    void setPosition (std::int64_t samples) noexcept    { position.store (samples, std::memory_order_relaxed); }
    void advancePosition (std::int64_t samples) noexcept { position.fetch_add (samples, std::memory_order_relaxed); }

    //==============================================================================
    /** A transport of a render's own, which nothing else uses while it is set: from now on
        it runs its own clock (never following the host) and plays from the start at this
        rate and tempo, taken as they are. Tells no listener. */
    void startOwnClock (double rate, double bpm) noexcept;

    /** The live playhead's view of an offline render, for the export's progress display: the
        render begins it, reports the samples it has rendered so far and ends it (finished,
        failed or cancelled). Any thread. */
    void beginOfflineRender() noexcept                              { renderPosition = 0; rendering = true; }
    void reportOfflineRenderPosition (std::int64_t samples) noexcept { renderPosition = samples; }
    void endOfflineRender() noexcept                                { rendering = false; }
    bool isOfflineRendering() const noexcept                        { return rendering.load(); }
    std::int64_t getOfflineRenderPosition() const noexcept          { return renderPosition.load(); }

    //==============================================================================
    void addListener (Listener* l)      { listeners.add (l); }
    void removeListener (Listener* l)   { listeners.remove (l); }
    const tqk::ListenerList<Listener>& getListeners() const noexcept   { return listeners; }

    /** The lock that the render runs under: the processor's callback lock, or one of its own. */
    const TQRenderLock& getLock() const;

private:
    std::atomic<double> sampleRate { 44100.0 };
    std::atomic<std::int64_t> position { 0 };   // through the accessors above
    std::atomic<double> samplesPerWholeNote { 0.0 };
    std::array<std::atomic<double>, numNoteLengths> noteLengths {};
    std::array<std::atomic<double>, numNoteLengths> cellLengths {};
    std::atomic<bool> syncToHost;
    std::atomic<double> tempo { defaultTempo };
    std::atomic<bool> playing { false };
    std::atomic<bool> performanceMode { false };

    // Written only by an offline render, through the calls above.
    std::atomic<bool> rendering { false };
    std::atomic<std::int64_t> renderPosition { 0 };

    tqk::ListenerList<Listener> listeners;

    const TQRenderLock* callbackLock;
    TQRenderLock fallbackLock { TQRenderLock::Rank::callback };   // used only by a playhead without a callback lock

    JUCE_DECLARE_NON_COPYABLE (TQPlayhead)
};
