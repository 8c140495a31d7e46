#pragma once

#include "tqkFile.h"
#include "tqkListenerList.h"
#include "tqkThreadPool.h"

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_audio_formats/juce_audio_formats.h>

#include <atomic>
#include <memory>

namespace tqk
{

/** Auditions one audio file at a time, outside the tracks. The file is opened on the shared
    pool, so neither the message thread nor the audio thread ever parses it; it plays at its
    own rate, resampled to the device's. */
class SamplePlayer : public juce::AudioTransportSource
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void playbackStarted (juce::String /*name*/) {}
        virtual void playbackStopped (juce::String /*name*/) {}
    };

    explicit SamplePlayer (float initialGain);
    ~SamplePlayer() override;

    /** Starts auditioning the file; an empty name reports the file's full path. Message thread. */
    void play (const tqk::File& file, const juce::String& name);

    /** Stops playback and reports it, even when nothing was playing. Message thread. */
    void stop();

    void getNextAudioBlock (const juce::AudioSourceChannelInfo& info) override;

    /** The name of what is playing; empty when nothing plays. */
    juce::String getName() const;

    /** The name of this player's loading job: each player has its own, so that one player
        never cancels another one's preview. */
    const juce::String& getJobName() const noexcept   { return jobName; }

    static constexpr const char* jobNamePrefix = "tqk_SamplePlayerJob";

    class PlaySampleJob : public juce::ThreadPoolJob
    {
    public:
        PlaySampleJob (SamplePlayer& player, const tqk::File& file, const juce::String& name);
        JobStatus runJob() override;

    private:
        SamplePlayer& player;
        tqk::File requested;
        juce::File path;
        juce::String reportedName;
    };

    std::shared_ptr<ThreadPool> pool;
    juce::AudioFormatManager formatManager;
    tqk::ListenerList<Listener> listeners;

private:
    void setName (const juce::String& newName);

    std::unique_ptr<juce::AudioFormatReaderSource> readerSource;
    juce::String name;
    juce::SpinLock nameLock;
    const juce::String jobName;

    JUCE_DECLARE_NON_COPYABLE (SamplePlayer)
};

} // namespace tqk
