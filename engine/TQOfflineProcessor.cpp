#include "TQOfflineProcessor.h"

#include "TQSession.h"
#include "TQTrack.h"

#include <juce_events/juce_events.h>

TQOfflineProcessor::TQOfflineProcessor (TQTracks& s, TQPlayhead& p, const TQRenderLock& lock)
    : juce::Thread ("com.ostrovane.tactera4_Render"),
      session (s),
      playhead (p),
      callbackLock (lock)
{
    selfRef = this;   // the weak reference's anchor, made here and not on the render thread
}

TQOfflineProcessor::~TQOfflineProcessor()
{
    // Through close the thread has ended, or is past its last use of the playhead, by now;
    // an orphan that close left to its thread has nothing to cancel and no playhead to touch.
    if (publishTo != nullptr)
        cancelRender();

    stopThread (-1);
    masterReference.clear();
}

void TQOfflineProcessor::close (std::unique_ptr<TQOfflineProcessor> processor)
{
    JUCE_ASSERT_MESSAGE_THREAD

    if (processor == nullptr)
        return;

    processor->cancelRender();

    {
        const juce::SpinLock::ScopedLockType sl (processor->publishLock);

        // Still busy after the bounded wait (a disk that stalls a write): the thread lets go
        // of the playhead and deletes the processor itself when it ends.
        if (processor->isThreadRunning() && ! processor->runEnded)
        {
            processor->publishTo = nullptr;
            processor.release();
            return;
        }
    }

    processor.reset();
}

void TQOfflineProcessor::deleteWhenStopped (TQOfflineProcessor* orphan)
{
    // Posted by the thread as the last thing it does: it has ended, or is about to.
    if (orphan->isThreadRunning() && ! orphan->waitForThreadToExit (stopWaitMs))
    {
        juce::MessageManager::callAsync ([orphan] { deleteWhenStopped (orphan); });
        return;
    }

    delete orphan;
}

juce::String TQOfflineProcessor::description()
{
    return "Sample created with Ostrovane Tactera 4";
}

void TQOfflineProcessor::chokeGroup (const TQRenderTrack& from) noexcept
{
    const auto group = from.getSettings().getChokeGroup();

    if (group == 0)
        return;

    for (auto& t : renderTracks)
        if (t.get() != &from && t->trackIndex != from.trackIndex && t->getSettings().getChokeGroup() == group)
            t->player.requestChoke();   // taken when that track next renders, as live
}

void TQOfflineProcessor::discardTracks()
{
    renderTracks.clear();
    renderLength = 0;
}

TQOfflineProcessor::Start TQOfflineProcessor::renderToFile (std::uint8_t track, const juce::File& file, bool shouldKeepTails,
                                                            std::function<void()> done, std::function<void()> failedCallback)
{
    JUCE_ASSERT_MESSAGE_THREAD

    if (isRendering())
        return Start::busy;

    // A render that has just ended may still be leaving its thread, with nothing left to do:
    // a press that comes right after it waits for that instead of being refused.
    if (isThreadRunning() && ! waitForThreadToExit (stopWaitMs))
        return Start::busy;

    // The render that ended may not have been heard of yet (its completion waits in the
    // message queue): it is, before this one takes over its callbacks. The callback may
    // itself have started a render.
    deliverCompletion (generation.load());

    if (isRendering())
        return Start::busy;

    if (track > TQSession::numTracks)
        return Start::nothingToRender;

    discardTracks();
    keepTails = shouldKeepTails;

    // The render's own transport, frozen at the rate and tempo of the start.
    const double rate = playhead.getSampleRate();
    const double bpm = playhead.getTempo();
    clock.startOwnClock (rate > 0.0 ? rate : 44100.0, TQPlayhead::isValidTempo (bpm) ? bpm : TQPlayhead::defaultTempo);

    // Everything that allocates is built before the lock; under it only plain values are copied.
    std::array<std::unique_ptr<TQRenderTrack>, TQSession::numTracks> candidates;
    TQRenderTrack::Chokes* const chokes = this;

    for (int t = 0; t < TQSession::numTracks; ++t)
        if (auto* live = session.getTrack (t))
            candidates[(size_t) t] = std::make_unique<TQRenderTrack> (clock, &live->getFormatManager(), chokes);

    std::array<bool, TQSession::numTracks> chosen {};

    {
        const TQRenderLock::ScopedLockType sl (callbackLock);
        bool anySolo = false;

        for (int t = 0; t < TQSession::numTracks; ++t)
            if (auto* live = session.getTrack (t))
                anySolo = anySolo || live->getSettings().isSolo();

        for (int t = 0; t < TQSession::numTracks; ++t)
        {
            auto* live = session.getTrack (t);

            if (live == nullptr || candidates[(size_t) t] == nullptr || ! live->getSample().isLoaded())
                continue;

            chosen[(size_t) t] = track != 0 ? (t + 1 == track)
                                            : live->getSettings().isAudibleInMix (anySolo);

            if (chosen[(size_t) t])
                candidates[(size_t) t]->copyFrom (*live, (std::uint8_t) TQTrackBase::numSteps);
        }
    }

    // The tracks' sounds are installed after the lock: the samples the live tracks decoded
    // when they loaded, shared, so that nothing is read from disk or decoded again here.
    std::int64_t longest = 0, longestPattern = 0;

    for (int t = 0; t < TQSession::numTracks; ++t)
    {
        if (! chosen[(size_t) t])
            continue;

        auto& rt = candidates[(size_t) t];
        rt->openSample (keepTails);
        rt->prepareToPlay (blockSize);
        longest = juce::jmax (longest, rt->renderLength);
        longestPattern = juce::jmax (longestPattern, rt->patternLength);
        renderTracks.push_back (std::move (rt));
    }

    if (renderTracks.empty() || longest <= 0)
    {
        discardTracks();
        return Start::nothingToRender;
    }

    // With kept tails no track starts a note past the end of the longest pattern: what
    // follows is only the sounding voices ringing out.
    for (auto& rt : renderTracks)
        rt->setClockEnd (keepTails ? longestPattern + rt->getSettings().getDelaySamples() : -1);

    renderLength = longest;

    // The file: a temporary one beside the target, put in place when the render has finished.
    if (file == juce::File() || file.isDirectory() || ! file.getParentDirectory().isDirectory())
    {
        discardTracks();
        return Start::cannotWrite;
    }

    auto temp = std::make_unique<juce::TemporaryFile> (file, juce::TemporaryFile::useHiddenFile);
    auto stream = std::make_unique<juce::FileOutputStream> (temp->getFile(), 32768);

    if (! stream->openedOk())
    {
        discardTracks();
        return Start::cannotWrite;
    }

    const auto metadata = juce::WavAudioFormat::createBWAVMetadata (description(), {}, {}, juce::Time::getCurrentTime(), 0, {});
    std::unique_ptr<juce::AudioFormatWriter> newWriter (wavFormat.createWriterFor (stream.get(), clock.getSampleRate(), 2, 24, metadata, 0));

    if (newWriter == nullptr)
    {
        stream.reset();
        discardTracks();
        return Start::cannotWrite;
    }

    fileStream = stream.release();   // the writer owns it now
    writer = std::move (newWriter);
    tempFile = std::move (temp);
    targetFile = file;
    finished = false;
    failed = false;
    onDone = std::move (done);
    onFailed = std::move (failedCallback);
    ++generation;
    playhead.beginOfflineRender();
    runEnded = false;
    startThread (juce::Thread::Priority::high);
    return Start::started;
}

void TQOfflineProcessor::run()
{
    const juce::ScopedNoDenormals noDenormals;
    const auto total = renderLength.load();
    std::int64_t position = 0;
    int gathered = 0;
    bool writeOk = true;

    while (! threadShouldExit())
    {
        const int len = (int) juce::jmin ((std::int64_t) blockSize, total - position);

        if (len <= 0)
        {
            finished = true;
            break;
        }

        mixBuffer.clear();
        clock.setPosition (position);

        for (auto& t : renderTracks)
        {
            trackBuffer.clear();
            t->renderNextBlock (juce::AudioSourceChannelInfo (&trackBuffer, 0, len));

            if (! trackBuffer.hasBeenCleared())
                for (int ch = 0; ch < 2; ++ch)
                    mixBuffer.addFrom (ch, 0, trackBuffer, ch, 0, len);
        }

        position += len;
        const bool last = position >= total;

        if (last && ! keepTails)
            for (int ch = 0; ch < 2; ++ch)
                mixBuffer.applyGainRamp (ch, 0, len, 1.0f, 0.0f);

        for (int ch = 0; ch < 2; ++ch)
            writeBuffer.copyFrom (ch, gathered, mixBuffer, ch, 0, len);

        gathered += len;

        // The writer gets large blocks; it is never flushed in between.
        if (last || gathered + blockSize > writeBlockSize)
        {
            writeOk = writer->writeFromAudioSampleBuffer (writeBuffer, 0, gathered);
            gathered = 0;
        }

        {
            const juce::SpinLock::ScopedLockType sl (publishLock);

            if (publishTo != nullptr)
                publishTo->reportOfflineRenderPosition (position);
        }

        if (! writeOk)
            break;

        if (last)
        {
            finished = true;
            break;
        }
    }

    // The header goes in last; a write that the disk refused (full, or past a size limit) may
    // only show in the stream's state.
    if (writeOk && finished.load())
    {
        writer->flush();
        writeOk = fileStream->getStatus().wasOk();
    }

    writer.reset();   // completes and closes the temporary file
    fileStream = nullptr;

    // A failed write ends the render as surely as its last block: the caller hears of both.
    const bool complete = (finished.load() || ! writeOk) && ! threadShouldExit();
    const bool succeeded = complete && writeOk && tempFile != nullptr && tempFile->overwriteTargetFileWithTemporary();
    failed = complete && ! succeeded;
    tempFile.reset();   // removes what is left of the temporary file
    renderTracks.clear();

    // The completion is on its way before the render is seen to have ended: whoever sees the
    // flag fall and then lets the message thread run hears of it.
    if (complete)
    {
        auto self = selfRef;
        const auto g = generation.load();
        completion = succeeded ? Completion::succeeded : Completion::failed;

        juce::MessageManager::callAsync ([self, g]
        {
            if (auto* p = self.get())
                p->deliverCompletion (g);
        });
    }

    bool orphaned = false;

    {
        const juce::SpinLock::ScopedLockType sl (publishLock);
        orphaned = publishTo == nullptr;

        if (! orphaned)
            publishTo->endOfflineRender();

        runEnded = true;
    }

    if (orphaned)
    {
        // Its owner has gone: nobody hears of the render (a cancelled render posts no
        // completion), and the processor goes with it.
        juce::MessageManager::callAsync ([this] { deleteWhenStopped (this); });
    }
}

void TQOfflineProcessor::deliverCompletion (std::uint32_t ofGeneration)
{
    if (generation.load() != ofGeneration)
        return;

    const auto result = completion.exchange (Completion::none);

    if (result == Completion::none)
        return;

    auto callback = std::move (result == Completion::succeeded ? onDone : onFailed);
    onDone = nullptr;
    onFailed = nullptr;

    if (callback)
        callback();
}

void TQOfflineProcessor::cancelRender()
{
    JUCE_ASSERT_MESSAGE_THREAD

    if (! isRendering() && ! isThreadRunning())
        return;

    // The thread ends at its next block; nothing it uses is freed before it has. Told to
    // stop, it never puts its file in place, and cleans up after itself when a stalled write
    // keeps it past the wait.
    signalThreadShouldExit();

    if (! waitForThreadToExit (stopWaitMs))
    {
        ++generation;
        onDone = nullptr;
        onFailed = nullptr;
        playhead.endOfflineRender();
        return;
    }

    if (finished.load() && ! failed.load())
        return;   // the file was already complete and in place: its completion still comes

    ++generation;   // drops a completion already posted
    completion = Completion::none;
    writer.reset();
    fileStream = nullptr;
    tempFile.reset();
    targetFile = juce::File();
    renderTracks.clear();
    onDone = nullptr;
    onFailed = nullptr;
    finished = false;
    playhead.endOfflineRender();
}
