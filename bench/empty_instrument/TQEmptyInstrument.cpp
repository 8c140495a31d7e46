#include <juce_audio_processors/juce_audio_processors.h>

/** Nine silent stereo outputs, MIDI in and out, no editor, no state. */
class TQEmptyInstrument : public juce::AudioProcessor
{
public:
    TQEmptyInstrument() : juce::AudioProcessor (makeBuses()) {}

    static BusesProperties makeBuses()
    {
        auto buses = BusesProperties().withOutput ("Output", juce::AudioChannelSet::stereo(), true);

        for (int i = 1; i <= 8; ++i)
            buses = buses.withOutput ("Track " + juce::String (i), juce::AudioChannelSet::stereo(), true);

        return buses;
    }

    const juce::String getName() const override               { return "Tactera Empty Instrument"; }
    void prepareToPlay (double, int) override                 {}
    void releaseResources() override                          {}
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&) override   { buffer.clear(); }

    bool isBusesLayoutSupported (const BusesLayout& layouts) const override
    {
        for (auto& set : layouts.outputBuses)
            if (set != juce::AudioChannelSet::stereo() && ! set.isDisabled())
                return false;

        return layouts.inputBuses.isEmpty();
    }

    double getTailLengthSeconds() const override              { return 0.0; }
    bool acceptsMidi() const override                         { return true; }
    bool producesMidi() const override                        { return true; }
    juce::AudioProcessorEditor* createEditor() override       { return nullptr; }
    bool hasEditor() const override                           { return false; }
    int getNumPrograms() override                             { return 1; }
    int getCurrentProgram() override                          { return 0; }
    void setCurrentProgram (int) override                     {}
    const juce::String getProgramName (int) override          { return {}; }
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock&) override    {}
    void setStateInformation (const void*, int) override      {}

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TQEmptyInstrument)
};

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new TQEmptyInstrument();
}
