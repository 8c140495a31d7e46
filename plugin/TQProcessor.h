#pragma once

// plugin/: the plug-in: the processor, its host parameters and the entry point the formats
// call. Includes the editor and every layer below.

#include "TQEditorState.h"
#include "TQHostParameterSet.h"
#include "TQManager.h"
#include "TQMasterLevels.h"
#include "TQPerformanceFlags.h"
#include "TQPlayhead.h"
#include "TQProcessorListener.h"
#include "TQRenderLock.h"
#include "TQRunMode.h"
#include "tqkListenerList.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <memory>

/** The one audio processor of every deliverable. */
class TQProcessor : public juce::AudioProcessor,
                    public TQPerformanceFlags,
                    public TQMasterLevels
{
public:
    static constexpr int numTracks = 8;
    static constexpr int numOutputBuses = numTracks + 1;

    /** The plug-ins expose the host parameters; the standalone program has none. */
    explicit TQProcessor (bool withHostParameters = isRunningAsPlugin());
    ~TQProcessor() override;

    const juce::String getName() const override;

    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using juce::AudioProcessor::processBlock;

    bool supportsDoublePrecisionProcessing() const override   { return false; }
    double getTailLengthSeconds() const override              { return 0.0; }
    bool acceptsMidi() const override                         { return true; }
    bool producesMidi() const override                        { return true; }
    bool supportsMPE() const override                         { return false; }
    bool isMidiEffect() const override                        { return false; }

    bool hasEditor() const override                           { return true; }
    juce::AudioProcessorEditor* createEditor() override;

    int getNumPrograms() override                             { return 1; }
    int getCurrentProgram() override                          { return 0; }
    void setCurrentProgram (int) override                     {}
    const juce::String getProgramName (int) override          { return {}; }
    void changeProgramName (int, const juce::String&) override {}

    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    bool isBusesLayoutSupported (const BusesLayout& layout) const override;

    /** The callback lock that the host's render runs under, as a render lock: every hold by
        this program's own code is counted (see TQRenderLock). Hides the base's accessor. */
    const TQRenderLock& getCallbackLock() const noexcept   { return callbackLock; }

    TQPlayhead& getPlayhead() noexcept     { return playhead; }
    TQManager& getManager() noexcept       { return manager; }
    TQEditorState& getEditorState() noexcept   { return editorState; }

    /** The host parameters, or null in the standalone program. */
    TQHostParameterSet* getHostParameters() noexcept   { return hostParameters.get(); }

    /** Writes a performance flag and announces it; an unchanged flag is neither written nor announced. */
    void setPerformanceCue (int trackIndex, bool on) override;
    void setPerformanceSolo (int index, bool on) override;
    bool getPerformanceCue (int trackIndex) const noexcept override;
    bool getPerformanceSolo (int index) const noexcept override;

    void addProcessorListener (TQProcessorListener* l)      { listeners.add (l); }
    void removeProcessorListener (TQProcessorListener* l)   { listeners.remove (l); }
    void addFlagListener (TQProcessorListener* l) override      { addProcessorListener (l); }
    void removeFlagListener (TQProcessorListener* l) override   { removeProcessorListener (l); }

    float getMasterPeakLeft() const noexcept override    { return masterPeakLeft.load(); }
    float getMasterPeakRight() const noexcept override   { return masterPeakRight.load(); }

    /** The block size given to prepareToPlay; larger host blocks are rendered in chunks of it. */
    int getPreparedBlockSize() const noexcept   { return preparedBlockSize; }

private:
    static BusesProperties makeBusesProperties();

    TQRenderLock callbackLock { juce::AudioProcessor::getCallbackLock() };

    void renderChunk (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi, bool lastChunk);

    /** True while quantised performance events wait for the next sixteenth to be performed. */
    bool waitsForSixteenth() const noexcept;

    /** The length of the next piece of a host block: at most the prepared size and the
        remaining samples, and, while events wait for a sixteenth, up to the next one. */
    int nextPieceLength (int remaining) const;
    void syncToHostTransport();
    void renderTracks (juce::AudioBuffer<float>& buffer, int renderStart, int numSamples, juce::MidiBuffer& midi);

    TQPlayhead playhead;
    TQEditorState editorState;

    /** The lower panel as the learned MIDI actions see it. */
    struct LearnedPanels : TQMidiLearnActions::Panels
    {
        explicit LearnedPanels (TQEditorState& s) : state (s) {}
        std::uint8_t getShownPanel() const override   { return (std::uint8_t) state.getCurrentEditorPanel(); }
        void showPanel (std::uint8_t panel) override  { state.setCurrentEditorPanel ((TQEditorPanel) panel); }
        TQEditorState& state;
    } learnedPanels { editorState };

    TQManager manager;
    std::unique_ptr<TQHostParameterSet> hostParameters;   // after the manager: detaches before it goes
    TQMidiManager* midiManager = nullptr;
    TQPerformanceManager* performanceManager = nullptr;

    juce::AudioBuffer<float> scratchBuffer;   // two channels for each track
    std::array<juce::AudioBuffer<float>, numTracks> trackBuffers;
    juce::MidiBuffer incomingMidi;
    std::array<juce::MidiBuffer, numTracks> trackMidi;

    /** How long a host's save or load waits for the message thread to carry out the values the
        host wrote before it. */
    static constexpr int settleMilliseconds = 250;

    /** The host's own messages in one block that pass through without growing a buffer. */
    static constexpr int hostMessagesPassedThrough = 256;

    // Used only when a host block is longer than the prepared block.
    juce::MidiBuffer chunkMidi;
    juce::MidiBuffer chunkOutMidi;

    /** The host's buffer gives its storage to incomingMidi or chunkOutMidi when the block's
        output is swapped in; storage that is not one of those prepared here (the host's own,
        the first time, which may have no room) is parked in a spare and a prepared one takes
        its place, so that no later block writes into it and grows it. */
    void keepPreparedMidiStorage (juce::MidiBuffer& buffer) noexcept;

    static constexpr int numSpareMidiBuffers = 2;
    std::array<juce::MidiBuffer, numSpareMidiBuffers> spareMidi;
    std::array<const juce::uint8*, 3 + numSpareMidiBuffers> preparedMidiStorage {};
    int nextSpareMidi = 0;

    // Written by the performance manager through the setters, which it calls under its own
    // lock (so that the notifications come in the order of the changes); read by the render.
    std::array<std::atomic<bool>, numTracks> cueFlags {};
    std::array<std::atomic<bool>, numTracks + 1> soloFlags {};
    tqk::ListenerList<TQProcessorListener> listeners;

    std::atomic<float> masterPeakLeft { 0.0f };
    std::atomic<float> masterPeakRight { 0.0f };
    float lastMasterGain = 1.0f;
    bool transportWasPlaying = false;   // at the end of the last block
    bool levelsSounding = false;        // a meter's reading stood above its floor after the last block
    int preparedBlockSize = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TQProcessor)
};
