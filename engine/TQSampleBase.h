#pragma once

#include "TQRenderLock.h"
#include "tqkFile.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

/** What the audio thread needs to play one sample file. The base of the live track sample
    and of the offline one.

    Two sides share it without the renderer ever waiting. The side that loads and edits (the
    message thread, a pool job) keeps the file, the decoded samples and the window and fades
    under the sample lock. The renderer (the thread that calls readWindow, restart and stop:
    the audio thread for a live track) never takes that lock: an install publishes the new
    decoded samples as one `Sound` that the renderer adopts at its next read, handing the old
    one back to be freed by the loading side (told through soundLetGo), and the window and
    fades reach it through a sequence count, the renderer keeping the values it read last
    while a change is being written. The play state (position, fade gain, whether it sounds)
    is the renderer's alone.

    Rendered at the file's own rate from the samples decoded into memory: the track's
    resampling voice pulls from it.
*/
class TQSampleBase : public juce::AudioSource
{
public:
    explicit TQSampleBase (juce::AudioFormatManager* formatManager);
    ~TQSampleBase() override;

    void prepareToPlay (int samplesPerBlockExpected, double sampleRate) override;
    void releaseResources() override;
    void getNextAudioBlock (const juce::AudioSourceChannelInfo& info) override;

    //==============================================================================
    // The renderer's side: never waits, never allocates, never frees.

    /** Reads the next samples of the window into the range of info (silence past its end);
        returns how many came from the file. */
    int readWindow (const juce::AudioSourceChannelInfo& info);

    /** Starts the window again from its beginning (inside the track render). */
    void restart();

    /** Silences the voice until the next restart. */
    void stop();

    /** True while the voice is sounding and has not yet played its whole window (the
        renderer; other threads ask isSounding). */
    bool isPlayingInWindow();

    /** The rate of the samples the renderer plays (of the newest install once it has taken
        it in). */
    double getPlayingSampleRate();

    /** Silences the voice from the renderer's next read (any thread). */
    void requestStop() noexcept   { stopRequested.store (true, std::memory_order_release); }

    /** What the renderer last found: the voice sounds inside its window (for views). */
    bool isSounding() const noexcept   { return sounding.load (std::memory_order_relaxed); }

    /** True while the voice has been started and not stopped (for views and the renderer). */
    bool isPlaying() const noexcept    { return playing.load (std::memory_order_relaxed); }

    //==============================================================================
    // The loading side.

    /** The playable window as fractions of the file, and the fades as fractions of it. */
    struct Window
    {
        double start = 0.0;
        double end = 1.0;
        double fadeIn = 0.0;
        double fadeOut = 0.0;
    };

    /** A copy of the loaded file reference, taken under the sample lock. */
    tqk::File getFile() const;

    /** The window and fades, taken under the sample lock. */
    Window getWindow() const          { const TQRenderLock::ScopedLockType sl (lock); return window; }

    double getStartPosition() const   { return getWindow().start; }
    double getEndPosition() const     { return getWindow().end; }
    double getFadeIn() const          { return getWindow().fadeIn; }
    double getFadeOut() const         { return getWindow().fadeOut; }
    bool isReversed() const noexcept  { return reverse.load(); }
    bool isLoaded() const noexcept    { return loaded.load(); }

    /** True once a file has been asked for, loaded or not. */
    bool isLoadRequested() const noexcept   { return loadRequested.load(); }

    /** The loaded file as the loading side sees it: its rate, its length in sample frames and
        its channels (at most two); length and channels are 0 without a file. */
    double getSampleRate() const noexcept              { return sampleRate.load(); }
    juce::int64 getLengthInSamples() const noexcept    { return lengthInSamples.load(); }
    int getNumChannels() const noexcept                { return numChannels.load(); }

    /** The file position of the block the renderer read last, for views that show where the
        voice plays (any thread). */
    juce::int64 getShownReadPosition() const noexcept  { return shownReadPosition.load (std::memory_order_relaxed); }

    //==============================================================================
    /** A reader that serves samples decoded into memory, so that the audio thread never seeks
        a compressed stream. */
    class MemoryReader : public juce::AudioFormatReader
    {
    public:
        MemoryReader (juce::AudioBuffer<float>&& data, double rate);

        bool readSamples (int* const* destChannels, int numDestChannels, int startOffsetInDestBuffer,
                          juce::int64 startSampleInFile, int numSamples) override;

        /** The decoded samples, one or two channels. */
        juce::AudioBuffer<float> samples;
    };

    /** The longest file (in sample frames) that is decoded into memory. */
    static constexpr juce::int64 maxDecodedLength = (juce::int64) 1 << 24;

    /** Opens the file with the first registered format that handles its name and decodes it
        whole into memory (WAV and AIFF too, so that the first hit of a sample never waits for
        the disk). Returns null when no format reads the file, the data is unusable or too
        long, or shouldExit turns true. */
    static std::unique_ptr<MemoryReader> openReader (juce::AudioFormatManager& formats,
                                                     const juce::File& file,
                                                     const std::function<bool()>& shouldExit);

    /** What the renderer plays: decoded samples as one value, published whole. */
    struct Sound
    {
        std::shared_ptr<const juce::AudioBuffer<float>> samples;
        double sampleRate = 44100.0;
        juce::int64 length = 0;
        int numChannels = 0;
    };

    /** Sounds that the renderer has let go, to be freed by the loading side after its locks. */
    struct Retired
    {
        static constexpr int capacity = 5;
        std::array<std::unique_ptr<Sound>, capacity> sounds;

        void add (Sound* sound) noexcept;
    };

    /** Decoded samples made ready for an install, with no lock held: everything an install
        needs that allocates. After the install it holds what was replaced, to be freed by
        the caller once it holds no lock. */
    struct Prepared
    {
        std::shared_ptr<const juce::AudioBuffer<float>> samples;
        std::unique_ptr<Sound> sound;
        tqk::File file;
        Retired retired;
    };

    static Prepared prepare (std::unique_ptr<MemoryReader> reader, const tqk::File& source);

    /** The same for decoded samples that another sample shares (see sharePlayable). */
    static Prepared prepare (std::shared_ptr<const juce::AudioBuffer<float>> samples, double rate, const tqk::File& source);

    /** Prepares and installs decoded samples (the sample lock is taken inside). */
    void installReader (std::unique_ptr<MemoryReader> reader, const tqk::File& source);

    /** Installs prepared samples under the sample lock (which the caller may hold already)
        without allocating or freeing; `loaded` is set last. */
    void installPrepared (Prepared& prepared) noexcept;

    /** Frees the sounds that the renderer has let go (loading side). False, freeing nothing,
        while the thread holds a render lock: the caller tries again later. */
    bool releaseRetired();

    /** A share of the decoded samples of the loaded file (null when none), taken under `lock`
        for no longer than a reference count takes: the samples never change once installed,
        so the share is read without the lock, and a later load frees them on the thread that
        drops the last share, never on the audio thread. */
    std::shared_ptr<const juce::AudioBuffer<float>> shareDecodedSamples() const;

    /** What another renderer needs to play this sample as it sounds: the decoded samples
        (shared, never copied or read from the file again), their rate, the window and fades,
        and the direction. Taken in one hold of the sample lock, allocating nothing, so the
        caller may hold the callback and track locks. */
    struct Playable
    {
        std::shared_ptr<const juce::AudioBuffer<float>> samples;   // null when nothing is loaded
        double sampleRate = 44100.0;
        Window window;
        bool reversed = false;
    };

    Playable sharePlayable() const;

    /** The sample lock, for a loading-side caller that must keep an install out for a while
        (after the track's lock, if it takes that too); the renderer never takes it. */
    const TQRenderLock& getSampleLock() const noexcept   { return lock; }

protected:
    /** Called by the renderer right after it has let a sound go (see releaseRetired): the
        place to tell the loading side without waiting, allocating or freeing. */
    virtual void soundLetGo() noexcept {}

    /** Taken by the loading side; the renderer never takes it. */
    TQRenderLock lock { TQRenderLock::Rank::sample };

    juce::AudioFormatManager* formatManager;   // the formats a file is opened with (may be null)

    // Written by the derived samples (read through isLoadRequested and isReversed).
    std::atomic<bool> loadRequested { false };
    std::atomic<bool> reverse { false };

    /** Drops the samples and the file under the sample lock (no listener, no parameter
        reset). What goes comes back in `replaced`, for the caller to free after every lock it
        holds: a long sample's buffer takes milliseconds to free. */
    void removeReader (Prepared& replaced);

    /** Sets the window and fades; the caller holds the sample lock. */
    void setWindowLocked (const Window& w) noexcept;

    /** The window and fades as set last; the caller holds the sample lock. */
    const Window& getWindowLocked() const noexcept   { return window; }

    tqk::File file;   // under `lock`

private:
    // The loaded file as the loading side sees it; `loaded` is set last by an install.
    std::atomic<std::uint8_t> numChannels { 0 };
    std::atomic<juce::int64> lengthInSamples { 0 };
    std::atomic<double> sampleRate { 44100.0 };
    std::atomic<bool> loaded { false };

    std::atomic<juce::int64> shownReadPosition { 0 };   // written by the renderer

    juce::int64 windowLengthOf (const Sound& sound) const noexcept;
    void takePublished() noexcept;
    void publish (Sound* sound, Retired& retired) noexcept;

    // The loading side's view, under `lock`.
    std::shared_ptr<const juce::AudioBuffer<float>> decoded;
    Window window;

    // Handed from the loading side to the renderer.
    static Sound noSound;
    std::atomic<Sound*> incoming { nullptr };
    // At most two wait here between two installs: each install takes them all first.
    static constexpr int letGoCapacity = 3;
    std::array<std::atomic<Sound*>, letGoCapacity> letGo {};
    std::atomic<std::uint32_t> windowSequence { 0 };
    std::atomic<double> windowStart { 0.0 }, windowEnd { 1.0 }, windowFadeIn { 0.0 }, windowFadeOut { 0.0 };
    std::atomic<bool> stopRequested { false };

    // The renderer's own.
    Sound* playingSound = &noSound;
    Window renderWindow;
    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear> fadeGain;
    juce::int64 readPosition = 0;
    juce::int64 playedSamples = 0;
    std::atomic<bool> playing { false };
    std::atomic<bool> sounding { false };

    JUCE_DECLARE_NON_COPYABLE (TQSampleBase)
};
