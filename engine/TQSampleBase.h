#pragma once

#include "TQRenderLock.h"
#include "tqkFile.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

/** What the audio thread needs to play one sample file: the reader, its length, rate and
    channels, the playable window as fractions of the file, the fades and the reverse flag,
    all under the sample lock. The base of the live track sample and of the offline one.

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

    /** Reads the next samples of the window into the range of info (silence past its end);
        returns how many came from the file. */
    int readWindow (const juce::AudioSourceChannelInfo& info);

    /** Starts the window again from its beginning (audio thread, inside the track render). */
    void restart();

    /** Silences the voice until the next restart. */
    void stop();

    /** True while the voice is sounding and has not yet played its whole window. */
    bool isPlayingInWindow() const;

    /** A copy of the loaded file reference, taken under the sample lock. */
    tqk::File getFile() const;

    double getStartPosition() const   { const TQRenderLock::ScopedLockType sl (lock); return startPosition; }
    double getEndPosition() const     { const TQRenderLock::ScopedLockType sl (lock); return endPosition; }
    double getFadeIn() const          { const TQRenderLock::ScopedLockType sl (lock); return fadeIn; }
    double getFadeOut() const         { const TQRenderLock::ScopedLockType sl (lock); return fadeOut; }
    bool isReversed() const noexcept  { return reverse.load(); }
    bool isLoaded() const noexcept    { return loaded.load(); }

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

    /** Installs decoded samples under the sample lock; `loaded` is set last. The samples that
        they replace come back, for the caller to free after every lock it holds. */
    [[nodiscard]] std::shared_ptr<const juce::AudioBuffer<float>> installReader (std::unique_ptr<MemoryReader> reader,
                                                                               const tqk::File& source);

    /** Decoded samples made ready for an install, with no lock held: everything an install
        needs that allocates. */
    struct Prepared
    {
        std::shared_ptr<const juce::AudioBuffer<float>> samples;
        double sampleRate = 0.0;
        juce::int64 length = 0;
        std::uint8_t numChannels = 0;
        tqk::File file;
    };

    static Prepared prepare (std::unique_ptr<MemoryReader> reader, const tqk::File& source);

    /** Installs prepared samples under the sample lock (which the caller may hold already)
        without allocating; `loaded` is set last. Afterwards `prepared` holds what they
        replaced, for the caller to free after every lock it holds. */
    void installPrepared (Prepared& prepared) noexcept;

    /** The decoded samples of the loaded file (null when none); read them under `lock`. */
    const juce::AudioBuffer<float>* getDecodedSamples() const noexcept   { return decoded.get(); }

    /** A share of the decoded samples of the loaded file (null when none), taken under `lock`
        for no longer than a reference count takes: the samples never change once installed,
        so the share is read without the lock, and a later load frees them on the thread that
        drops the last share, never on the audio thread. */
    std::shared_ptr<const juce::AudioBuffer<float>> shareDecodedSamples() const;

    //==============================================================================
    juce::AudioFormatManager* formatManager;
    std::atomic<std::uint8_t> numChannels { 0 };
    std::atomic<juce::int64> lengthInSamples { 0 };
    std::atomic<double> sampleRate { 44100.0 };
    double startPosition = 0.0;
    double endPosition = 1.0;
    double fadeIn = 0.0;
    double fadeOut = 0.0;

    // Render state, owned by the audio thread under the sample lock.
    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear> fadeGain;
    juce::int64 readPosition = 0;
    juce::int64 playedSamples = 0;

    /** The file position of the block last read (readPosition), for views that show where
        the voice plays without taking the sample lock. */
    std::atomic<juce::int64> shownReadPosition { 0 };

    std::atomic<bool> loaded { false };
    std::atomic<bool> loadRequested { false };
    std::atomic<bool> playing { false };
    std::atomic<bool> reverse { false };

    tqk::File file;   // written and read under `lock`
    TQRenderLock lock { TQRenderLock::Rank::sample };

protected:
    /** Drops the reader and the file under the sample lock (no listener, no parameter reset).
        The decoded samples come back, for the caller to free after every lock it holds: a
        long sample's buffer takes milliseconds to free, and the render waits for the locks. */
    [[nodiscard]] std::shared_ptr<const juce::AudioBuffer<float>> removeReader();

private:
    juce::int64 getWindowLength() const noexcept;

    std::shared_ptr<const juce::AudioBuffer<float>> decoded;   // under `lock`

    JUCE_DECLARE_NON_COPYABLE (TQSampleBase)
};
