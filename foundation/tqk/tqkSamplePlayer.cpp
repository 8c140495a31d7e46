#include "tqkSamplePlayer.h"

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
      jobName (makeJobName())
{
    formatManager.registerFormat (new juce::WavAudioFormat(), true);
    formatManager.registerFormat (new juce::AiffAudioFormat(), false);
    formatManager.registerFormat (new juce::FlacAudioFormat(), false);
   #if JUCE_USE_MP3AUDIOFORMAT
    formatManager.registerFormat (new juce::MP3AudioFormat(), false);
   #endif
    setGain (initialGain);
}

SamplePlayer::~SamplePlayer()
{
    // Only this player's job is removed; a running one is stopped and waited for.
    pool->cancelJobsNamed (jobName, 1 << 20);
    setSource (nullptr);
    readerSource.reset();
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

void SamplePlayer::play (const tqk::File& file, const juce::String& newName)
{
    if (isPlaying())
        stop();

    pool->cancelJobsNamed (jobName, 1 << 20);
    pool->addJob (new PlaySampleJob (*this, file, newName.isEmpty() ? file.fullPath : newName), true);
}

void SamplePlayer::stop()
{
    juce::AudioTransportSource::stop();

    auto stoppedName = getName();
    listeners.call ([stoppedName] (Listener& l) { l.playbackStopped (stoppedName); });
    setName ({});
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

//==============================================================================
SamplePlayer::PlaySampleJob::PlaySampleJob (SamplePlayer& p, const tqk::File& f, const juce::String& n)
    : juce::ThreadPoolJob (p.getJobName()),
      player (p),
      requested (f),
      path (f.getFile()),
      reportedName (n)
{
}

juce::ThreadPoolJob::JobStatus SamplePlayer::PlaySampleJob::runJob()
{
    if (requested.fullPath.isEmpty() || ! path.existsAsFile())
        return jobHasFinished;

    auto stream = std::make_unique<juce::FileInputStream> (path);

    if (! stream->openedOk())
        return jobHasFinished;

    // The content decides, not the extension: every format is tried on the stream.
    const auto start = stream->getPosition();

    // The MP3 reader hunts for frame headers anywhere in a stream and will "find" them inside
    // an Ogg-Vorbis file, which none of this player's formats reads.
    char magic[4] {};

    if (stream->read (magic, 4) == 4 && std::memcmp (magic, "OggS", 4) == 0)
        return jobHasFinished;

    stream->setPosition (start);
    std::unique_ptr<juce::AudioFormatReader> reader;

    for (int i = 0; i < player.formatManager.getNumKnownFormats() && reader == nullptr; ++i)
    {
        if (shouldExit())
            return jobHasFinished;

        reader.reset (player.formatManager.getKnownFormat (i)->createReaderFor (stream.get(), false));

        if (reader != nullptr)
            stream.release();   // the reader owns it now
        else
            stream->setPosition (start);
    }

    if (reader == nullptr || shouldExit())
        return jobHasFinished;

    const double rate = reader->sampleRate;

    if (! (rate > 0.0) || reader->numChannels == 0)
        return jobHasFinished;

    auto source = std::make_unique<juce::AudioFormatReaderSource> (reader.release(), true);
    player.setSource (source.get(), 0, nullptr, rate, 2);
    player.readerSource = std::move (source);
    player.setName (reportedName);
    player.start();

    auto startedName = reportedName;
    player.listeners.call ([startedName] (Listener& l) { l.playbackStarted (startedName); });
    return jobHasFinished;
}

} // namespace tqk
