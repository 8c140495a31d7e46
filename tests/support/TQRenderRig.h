#pragma once

#include "TQAudioFixtures.h"
#include "TQMessageLoop.h"
#include "TQProcessor.h"
#include "TQTrack.h"

#include <atomic>
#include <thread>
#include <utility>
#include <vector>

namespace tqtest
{

/** A real processor on its own clock, rendered block by block into one long buffer. */
struct RenderRig
{
    explicit RenderRig (double rate = 44100.0, int block = 512)
        : sampleRate (rate), blockSize (block)
    {
        processor.getPlayhead().setSyncToHost (false);
        processor.prepareToPlay (sampleRate, blockSize);
    }

    ~RenderRig()
    {
        processor.releaseResources();
    }

    TQManager& manager()     { return processor.getManager(); }
    TQPlayhead& playhead()   { return processor.getPlayhead(); }
    TQTrack& track (int i)   { return *manager().getTrack (i); }

    /** Loads the file into the track and waits until the load has been reported. */
    bool load (int trackIndex, const juce::File& file)
    {
        auto& sample = track (trackIndex).getSample();
        const auto before = sample.getLoadGeneration();
        sample.loadFile (tqk::File (file), false);

        if (sample.getLoadGeneration() == before)
            return sample.isLoaded();

        const bool ok = runMessageLoopUntil ([&] { return sample.isLoaded(); });
        runMessageLoopFor (5);
        return ok;
    }

    void start()   { playhead().setPlaying (true, true); }
    void stop()    { playhead().setPlaying (false, false); }

    struct Output
    {
        juce::AudioBuffer<float> audio;
        std::vector<std::pair<int, juce::MidiMessage>> midi;

        const float* channel (int ch) const   { return audio.getReadPointer (ch); }
        int length() const                    { return audio.getNumSamples(); }

        std::vector<std::pair<int, juce::MidiMessage>> noteOns() const
        {
            std::vector<std::pair<int, juce::MidiMessage>> result;
            for (auto& e : midi)
                if (e.second.isNoteOn())
                    result.push_back (e);
            return result;
        }
    };

    /** Renders numSamples in blocks of the given size (the prepared size by default). */
    Output render (int numSamples, int hostBlock = 0, const juce::MidiBuffer& input = {})
    {
        if (hostBlock <= 0)
            hostBlock = blockSize;

        const int channels = processor.getTotalNumOutputChannels();
        Output out;
        out.audio.setSize (channels, numSamples);
        out.audio.clear();

        juce::AudioBuffer<float> block (channels, hostBlock);
        juce::MidiBuffer midi;

        for (int pos = 0; pos < numSamples; pos += hostBlock)
        {
            const int n = juce::jmin (hostBlock, numSamples - pos);
            block.setSize (channels, n, false, false, true);
            midi.clear();

            for (const auto m : input)
                if (m.samplePosition >= pos && m.samplePosition < pos + n)
                    midi.addEvent (m.getMessage(), m.samplePosition - pos);

            processor.processBlock (block, midi);

            for (int ch = 0; ch < channels; ++ch)
                out.audio.copyFrom (ch, pos, block, ch, 0, n);

            for (const auto m : midi)
                out.midi.emplace_back (pos + m.samplePosition, m.getMessage());
        }

        return out;
    }

    /** Renders one track alone through the processor's steps for a track (the voice, the
        filter, then volume, pan and meters), and keeps the notes it produced. */
    Output renderTrack (int trackIndex, int numSamples)
    {
        auto& t = track (trackIndex);
        Output out;
        out.audio.setSize (2, numSamples);
        out.audio.clear();

        juce::AudioBuffer<float> block (2, blockSize);
        juce::MidiBuffer midi;
        midi.ensureSize (8192);   // as a host's buffer is: the render under the track lock never grows it

        for (int pos = 0; pos < numSamples; pos += blockSize)
        {
            const int n = juce::jmin (blockSize, numSamples - pos);
            block.clear();
            midi.clear();

            bool anyTrackSoloed = false;

            for (int i = 0; i < TQSession::numTracks; ++i)
                anyTrackSoloed = anyTrackSoloed || track (i).getSettings().isSolo();

            t.getRender().getPlayer().setAudible (playhead().isPlaying() && t.getSettings().isAudibleInMix (anyTrackSoloed));

            const juce::AudioSourceChannelInfo info (&block, 0, n);
            bool wasPlaying = false;

            if (t.getRender().getPlayer().renderVoice (info, midi, wasPlaying))
            {
                auto* stage = &t.getRender().getFilterStage();
                auto* buffer = &block;
                TQTrackEffects::processGroup (&stage, &buffer, 1, 0, n);
                t.getRender().getPlayer().finish (info, wasPlaying);
            }

            for (int ch = 0; ch < 2; ++ch)
                out.audio.copyFrom (ch, pos, block, ch, 0, n);

            for (const auto m : midi)
                out.midi.emplace_back (pos + m.samplePosition, m.getMessage());

            playhead().advancePosition (n);
        }

        return out;
    }

    TQProcessor processor;
    double sampleRate;
    int blockSize;
};

/** The processor's blocks played on a thread of their own as fast as they go, as an audio
    thread plays them, until stop() or the end of its life; `blocks` counts them. */
struct RenderThread
{
    RenderThread (TQProcessor& p, int blockSize)
        : thread ([this, &p, blockSize]
          {
              juce::AudioBuffer<float> block (p.getTotalNumOutputChannels(), blockSize);
              juce::MidiBuffer midi;
              midi.ensureSize (8192);   // as a host's buffer is

              while (! stopped.load())
              {
                  midi.clear();
                  p.processBlock (block, midi);
                  ++blocks;
              }
          })
    {
    }

    ~RenderThread()   { stop(); }

    void stop()
    {
        stopped = true;

        if (thread.joinable())
            thread.join();
    }

    std::atomic<bool> stopped { false };
    std::atomic<int> blocks { 0 };
    std::thread thread;
};

/** Switches on the given steps of a track (and nothing else). */
inline void setActiveSteps (TQTrack& track, std::initializer_list<int> activeSteps)
{
    for (int i = 0; i < TQTrackBase::numSteps; ++i)
        track.setStepActive ((std::uint8_t) i, false);

    for (auto s : activeSteps)
        track.setStepActive ((std::uint8_t) s, true);
}

} // namespace tqtest
