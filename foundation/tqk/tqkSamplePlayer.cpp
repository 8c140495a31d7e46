#include "tqkSamplePlayer.h"

#include "TQRegularFileInput.h"

#include "tqkAudioDecoder.h"

namespace tqk
{

namespace
{
    juce::String makeJobName()
    {
        static std::atomic<int> counter { 0 };
        return juce::String (SamplePlayer::jobNamePrefix) + "#" + juce::String (++counter);
    }
}

SamplePlayer::SamplePlayer (float initialGain)
    : pool (ThreadPool::getShared()),
      loading (std::make_shared<LoadingState>()),
      jobName (makeJobName())
{
    auto& formats = loading->formatManager;
    formats.registerFormat (new juce::WavAudioFormat(), true);
    formats.registerFormat (new juce::AiffAudioFormat(), false);
    formats.registerFormat (new juce::FlacAudioFormat(), false);
   #if JUCE_USE_MP3AUDIOFORMAT
    formats.registerFormat (new juce::MP3AudioFormat(), false);
   #endif
    loading->player = this;
    setGain (initialGain);
}

SamplePlayer::~SamplePlayer()
{
    {
        const juce::ScopedLock sl (publishLock);
        ++loading->currentRequest;
    }

    // Only this player's jobs are removed; a running one is told to stop and is not waited
    // for: from here on it finds no player to publish to, however long its file keeps it.
    pool->stopJobsNamed (jobName);

    {
        const juce::ScopedLock sl (loading->lock);
        loading->player = nullptr;
    }

    setSource (nullptr);
    sound.reset();
}

juce::String SamplePlayer::getName() const
{
    const juce::SpinLock::ScopedLockType sl (nameLock);
    return name;
}

void SamplePlayer::setName (const juce::String& newName)
{
    const juce::SpinLock::ScopedLockType sl (nameLock);
    name = newName;
}

int SamplePlayer::makeRequestsOutOfDate()
{
    int request = 0;

    {
        const juce::ScopedLock sl (publishLock);
        request = ++loading->currentRequest;
    }

    // A queued job is dropped; a running one is told to stop and, being out of date, returns
    // without publishing anything. Nothing here waits for it.
    pool->stopJobsNamed (jobName);
    return request;
}

void SamplePlayer::play (const tqk::File& file, const juce::String& newName)
{
    if (isPlaying())
        stop();

    const int request = makeRequestsOutOfDate();
    pool->addJob (new PlaySampleJob (loading, jobName, file, newName.isEmpty() ? file.fullPath : newName, request), true);
}

void SamplePlayer::stop()
{
    makeRequestsOutOfDate();

    // Waits for the audio thread's fading block; after that the sound is no longer read.
    juce::AudioTransportSource::stop();

    std::unique_ptr<DecodedSound> old;

    {
        const juce::ScopedLock sl (publishLock);
        setSource (nullptr);
        old = std::move (sound);
    }

    old.reset();

    auto stoppedName = getName();
    listeners.call ([stoppedName] (Listener& l) { l.playbackStopped (stoppedName); });
    setName ({});
}

void SamplePlayer::prepareToPlay (int samplesPerBlockExpected, double newSampleRate)
{
    const juce::ScopedLock sl (publishLock);

    // The transport prepares its resampler before it sets the ratio for the new rate; the
    // second pass sizes the resampler's buffer for that ratio, so that the first blocks at
    // the new rate do not have to grow it on the audio thread.
    juce::AudioTransportSource::prepareToPlay (samplesPerBlockExpected, newSampleRate);

    if (sound != nullptr)
        juce::AudioTransportSource::prepareToPlay (samplesPerBlockExpected, newSampleRate);
}

void SamplePlayer::releaseResources()
{
    const juce::ScopedLock sl (publishLock);
    juce::AudioTransportSource::releaseResources();
}

void SamplePlayer::getNextAudioBlock (const juce::AudioSourceChannelInfo& info)
{
    const bool wasPlaying = isPlaying();
    juce::AudioTransportSource::getNextAudioBlock (info);

    if (wasPlaying && ! isPlaying())
    {
        juce::String stoppedName;

        {
            const juce::SpinLock::ScopedLockType sl (nameLock);
            stoppedName = name;
            name = {};   // the queued call keeps the text alive, so nothing is freed here
        }

        listeners.call ([stoppedName] (Listener& l) { l.playbackStopped (stoppedName); });
    }
}

void SamplePlayer::publish (std::unique_ptr<DecodedSound> newSound, int request, const juce::String& reportedName)
{
    jassert (newSound != nullptr);

    {
        const juce::ScopedLock sl (publishLock);

        if (! isCurrentRequest (request))
            return;

        // The transport builds and prepares its resampler here, before the swap under its lock.
        setSource (newSound.get(), 0, nullptr, newSound->getFileRate(), 2);
        std::swap (sound, newSound);
        setName (reportedName);
        start();
    }

    newSound.reset();   // the sound this one replaced: released here, on the loading thread

    // A preview stopped before this reaches the message thread is not reported as started.
    listeners.call ([this, request, reportedName] (Listener& l)
                    {
                        if (isCurrentRequest (request))
                            l.playbackStarted (reportedName);
                    });
}

std::unique_ptr<SamplePlayer::DecodedSound> SamplePlayer::decode (juce::AudioFormatManager& formatManager,
                                                                  const juce::File& file,
                                                                  const std::function<bool()>& cancelled)
{
    // A preview of a FIFO or a device named like audio is refused, never waited on.
    auto stream = TQRegularFileInput::open (file, TQRegularFileInput::maxAudioFileBytes);

    if (stream == nullptr)
        return nullptr;

    // The content decides, not the extension: every format is tried on the stream.
    const auto start = stream->getPosition();

    // The MP3 reader hunts for frame headers anywhere in a stream and will "find" them inside
    // an Ogg-Vorbis file, which none of this player's formats reads.
    char magic[4] {};

    if (stream->read (magic, 4) == 4 && std::memcmp (magic, "OggS", 4) == 0)
        return nullptr;

    stream->setPosition (start);
    std::unique_ptr<juce::AudioFormatReader> reader;

    for (int i = 0; i < formatManager.getNumKnownFormats() && reader == nullptr; ++i)
    {
        if (cancelled())
            return nullptr;

        reader.reset (formatManager.getKnownFormat (i)->createReaderFor (stream.get(), false));

        if (reader != nullptr)
            stream.release();   // the reader owns it now
        else
            stream->setPosition (start);
    }

    if (reader == nullptr || cancelled())
        return nullptr;

    const double rate = reader->sampleRate;

    if (! std::isfinite (rate) || rate < minFileRate || rate > maxFileRate || reader->numChannels == 0
         || reader->lengthInSamples < 0 || reader->lengthInSamples > maxDecodedLength)
        return nullptr;

    juce::AudioBuffer<float> data;

    if (! AudioDecoder::decodeWhole (*reader, maxDecodedLength, cancelled, data))
        return nullptr;

    return std::make_unique<DecodedSound> (std::move (data), rate);
}

//==============================================================================
SamplePlayer::DecodedSound::DecodedSound (juce::AudioBuffer<float>&& decoded, double rate)
    : data (std::move (decoded)),
      fileRate (rate)
{
}

void SamplePlayer::DecodedSound::getNextAudioBlock (const juce::AudioSourceChannelInfo& info)
{
    const auto pos = position.load();
    const juce::int64 n = info.numSamples;
    const auto from = juce::jmax (pos, (juce::int64) 0);
    const auto to = juce::jmin (pos + n, (juce::int64) data.getNumSamples());

    info.clearActiveBufferRegion();

    if (to > from && data.getNumChannels() > 0)
        for (int ch = 0; ch < info.buffer->getNumChannels(); ++ch)
            info.buffer->copyFrom (ch, info.startSample + (int) (from - pos),
                                   data, juce::jmin (ch, data.getNumChannels() - 1), (int) from, (int) (to - from));

    // The position runs on past the end, as a file reader's does, so that the transport sees
    // the sound finish.
    position = pos + n;
}

//==============================================================================
SamplePlayer::PlaySampleJob::PlaySampleJob (std::shared_ptr<LoadingState> s, const juce::String& jobName,
                                            const tqk::File& f, const juce::String& n, int r)
    : juce::ThreadPoolJob (jobName),
      state (std::move (s)),
      requested (f),
      path (f.getFile()),
      reportedName (n),
      request (r)
{
}

juce::ThreadPoolJob::JobStatus SamplePlayer::PlaySampleJob::runJob()
{
    const auto cancelled = [this] { return shouldExit() || state->currentRequest.load() != request; };

    if (cancelled() || requested.fullPath.isEmpty() || ! path.existsAsFile())
        return jobHasFinished;

    auto sound = decode (state->formatManager, path, cancelled);

    if (sound == nullptr || cancelled())
        return jobHasFinished;

    // The player is cleared under this lock, so it stays while the sound is handed over.
    const juce::ScopedLock sl (state->lock);

    if (state->player != nullptr)
        state->player->publish (std::move (sound), request, reportedName);

    return jobHasFinished;
}

} // namespace tqk
