#pragma once

#include "TQPlayhead.h"
#include "TQRenderLock.h"
#include "TQRenderTrack.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class TQTracks;

/** Renders one pass of the pattern (one track, or the mix) to a WAV file on a thread of its
    own, faster than real time: 2 channels, 24 bits, at the playhead's rate, with a broadcast
    wave description. It renders copies of the live tracks (TQRenderTrack) on a clock of its
    own, so the live engine goes on playing and editing goes on while the file is written.

    The file is written to a temporary file beside the target and put in its place only when
    the render has finished: a failed or cancelled render leaves the target as it was. One
    render runs at a time; a second request while one runs is refused.
*/
class TQOfflineProcessor : private juce::Thread,
                           private TQRenderTrack::Chokes
{
public:
    /** callbackLock: the lock the live render runs under, held while the tracks are copied. */
    TQOfflineProcessor (TQTracks& session, TQPlayhead& playhead, const TQRenderLock& callbackLock);
    ~TQOfflineProcessor() override;

    enum class Start
    {
        started,
        busy,             // a render is running
        nothingToRender,  // no chosen track has a sample
        cannotWrite       // the file could not be created
    };

    /** track 0 renders the mix of the loaded, unmuted tracks (only the soloed ones while any
        is soloed), 1 to 8 that track alone whatever its mute and solo. Message thread. onDone
        runs later on the message thread once the file is complete and in place; onFailed
        (when given) instead, if writing or replacing the file failed. Nothing is called back
        unless the result is `started`. */
    Start renderToFile (std::uint8_t track, const juce::File& file, bool keepTails,
                        std::function<void()> onDone, std::function<void()> onFailed = {});

    /** Stops a running render, waits for its thread to end (at most stopWaitMs) and removes
        its partial file; no callback follows. A thread that a stalled write keeps longer
        removes the file itself when it ends. Nothing when no render runs. Message thread. */
    void cancelRender();

    /** How the owner lets a processor go: cancels its render and deletes it, or, when its
        thread is still busy after the bounded wait, leaves it to that thread, which no longer
        touches the playhead and deletes the processor when it ends. Message thread. */
    static void close (std::unique_ptr<TQOfflineProcessor> processor);

    /** The longest that cancelling or closing waits for the render thread. */
    static constexpr int stopWaitMs = 100;

    /** True from a started render until it has ended (finished, failed or cancelled). */
    bool isRendering() const noexcept   { return playhead.isOfflineRendering(); }

    /** The samples of the render, and those written so far (any thread). */
    std::int64_t getRenderLength() const noexcept   { return renderLength.load(); }
    std::int64_t getRenderPosition() const noexcept { return playhead.getOfflineRenderPosition(); }

    static constexpr int blockSize = 128;

    /** Samples gathered before each write to the file. */
    static constexpr int writeBlockSize = 16384;

    /** The text of the broadcast wave description. */
    static juce::String description();

private:
    void run() override;
    void chokeGroup (const TQRenderTrack& from) noexcept override;
    static void deleteWhenStopped (TQOfflineProcessor* orphan);
    void discardTracks();
    void ended (bool succeeded);

    TQTracks& session;
    TQPlayhead& playhead;
    const TQRenderLock& callbackLock;
    TQPlayhead clock { nullptr };   // the render's own transport: rate, tempo, position

    juce::WavAudioFormat wavFormat;
    std::unique_ptr<juce::TemporaryFile> tempFile;
    std::unique_ptr<juce::AudioFormatWriter> writer;
    juce::FileOutputStream* fileStream = nullptr;   // the writer's, while it lives
    juce::File targetFile;
    std::vector<std::unique_ptr<TQRenderTrack>> renderTracks;
    std::atomic<std::int64_t> renderLength { 0 };
    bool keepTails = false;
    std::function<void()> onDone, onFailed;
    std::atomic<bool> finished { false };
    std::atomic<bool> failed { false };

    juce::AudioBuffer<float> trackBuffer { 2, blockSize };
    juce::AudioBuffer<float> mixBuffer { 2, blockSize };
    juce::AudioBuffer<float> writeBuffer { 2, writeBlockSize };

    /** Where the thread publishes its position and its end: the live playhead until the
        owner has gone. */
    juce::SpinLock publishLock;
    TQPlayhead* publishTo = &playhead;   // under publishLock
    bool runEnded = true;                // under publishLock: the thread is past its last use of the playhead

    /** Counts renders; a completion posted by an older render than the current one, or by one
        cancelled, is dropped. */
    std::atomic<std::uint32_t> generation { 0 };

    /** How the last render ended, until its callback has run (message thread), or none. */
    enum class Completion { none, succeeded, failed };
    std::atomic<Completion> completion { Completion::none };
    void deliverCompletion (std::uint32_t ofGeneration);

    juce::WeakReference<TQOfflineProcessor> selfRef;

    JUCE_DECLARE_WEAK_REFERENCEABLE (TQOfflineProcessor)
    JUCE_DECLARE_NON_COPYABLE (TQOfflineProcessor)
};
