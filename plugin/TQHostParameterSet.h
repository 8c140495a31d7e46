#pragma once

#include "TQHostParameters.h"
#include "tqkHandOnQueue.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>

class TQManager;

/** The plug-in's 84 host parameters. They keep no value of their own: the host reads the
    model and writes it through them, and the program's own changes reach the host through
    the controls manager, which this set serves. The processor owns the parameter objects;
    the set lives as long as the processor's manager and detaches itself when it goes.

    A value the host writes on the message thread goes to the model at once. One written on
    any other thread (automation, which the host plays on its audio thread) never calls a
    model setter there: it waits in its parameter's slot, a newer value replacing a waiting
    one, and the message thread hands it to the model on its next visit, in the order the
    values came. The mixer's and the filter's values also reach the render at once: the
    processor applies them to the tracks' settings at the start of the next block
    (applyRenderValues), and the model's visit then only announces them. */
class TQHostParameterSet : public TQHostParameters,
                           private juce::AsyncUpdater
{
public:
    class ExposedParameter : public juce::AudioProcessorParameter
    {
    public:
        ExposedParameter (TQHostParameterSet& owner, TQManager& manager, TQExposedParameterId id);

        float getValue() const override;
        void setValue (float newValue) override;
        float getDefaultValue() const override          { return defaultValue; }
        juce::String getName (int) const override       { return name; }
        juce::String getLabel() const override          { return {}; }
        int getNumSteps() const override;
        bool isDiscrete() const override;
        bool isBoolean() const override;
        juce::String getText (float value, int) const override;
        float getValueForText (const juce::String& text) const override;
        bool isOrientationInverted() const override     { return false; }
        bool isAutomatable() const override             { return true; }
        bool isMetaParameter() const override;
        Category getCategory() const override           { return genericParameter; }

        /** Set by a control that opens one gesture for a whole drag. */
        std::atomic<bool> gestureInProgress { false };

        const TQExposedParameterId id;

    private:
        TQHostParameterSet& owner;
        TQManager& manager;
        float defaultValue = 0.0f;
        juce::String name;

        // The level a dice trigger last had: it rolls when the level rises through 0.5.
        std::atomic<bool> triggerHigh { false };

        JUCE_DECLARE_NON_COPYABLE (ExposedParameter)
    };

    /** Creates the parameters and adds them to the processor in id order. */
    TQHostParameterSet (juce::AudioProcessor& processor, TQManager& manager);
    ~TQHostParameterSet() override;

    ExposedParameter* getParameter (TQExposedParameterId id) const noexcept
    {
        return juce::isPositiveAndBelow (id, numParameters) ? parameters[(size_t) id] : nullptr;
    }

    void sendValueToHost (TQExposedParameterId id, float value) override;
    void beginGesture (TQExposedParameterId id) override;
    void endGesture (TQExposedParameterId id) override;

    /** At the start of a block, on the audio thread under the callback lock: stores the mixer
        and filter values handed on since the last block in the tracks' settings. A filter
        whose stage is busy gets its value in a later block. */
    void applyRenderValues() noexcept;

    /** Before a state is saved or loaded (any thread but the audio thread): the values that
        wait are carried out first, so that a save holds them and a load is not undone by them.
        On the message thread they are carried out at once; another thread waits for the
        message thread, at most boundMs. True when none waits any more. */
    bool settleWaitingValues (int boundMs);

    /** Forgets every value and roll that still waits (after settleWaitingValues gave up, before
        a state load): what was written before the load must not undo it. A value written after
        this is carried out as ever. */
    void dropWaitingValues() noexcept;

    /** True while values written off the message thread wait for it (any thread). */
    bool hasWaitingValues() const noexcept   { return queue.hasWaiting(); }

    /** The name and default of each id (empty and 0 for any other). */
    static juce::String nameFor (TQExposedParameterId id);
    static float defaultFor (TQExposedParameterId id);

private:
    /** Hands a value written off the message thread on to the render and the message thread. */
    void handOn (TQExposedParameterId id, float value) noexcept;

    /** Message thread: the value into the model, through its setters. */
    void apply (TQExposedParameterId id, float value);

    /** True for the parameters that the render applies itself (the mixer's and the filter's). */
    static bool rendersAtOnce (TQExposedParameterId id) noexcept;

    void handleAsyncUpdate() override;

    TQManager& manager;
    std::array<ExposedParameter*, numParameters> parameters {};

    /** Carries out what waits now (message thread); true when more waits. */
    bool carryOutWaiting();

    struct Request
    {
        TQExposedParameterId id = 0;
        std::uint32_t generation = 0;   // a roll asked for before the last drop is forgotten
    };
    tqk::HandOnQueue<Request, float, 256, numParameters> queue;
    std::atomic<bool> pendingFromOtherThread { false };
    std::atomic<std::uint32_t> generation { 0 };

    // The latest value written off the message thread, and whether the model has yet to take
    // it (the host reads it back meanwhile).
    std::array<std::atomic<float>, numParameters> handedOn {};
    std::array<std::atomic<bool>, numParameters> awaitingModel {};
    std::array<std::atomic<bool>, numParameters> dropped {};

    // The render's slots: 0 nothing, 1 a value for the render, 2 applied by the render and
    // not yet announced.
    enum : std::uint8_t { noRenderValue, forRender, appliedByRender };
    std::array<std::atomic<std::uint8_t>, numParameters> renderState {};
    std::atomic<bool> anyForRender { false };

    JUCE_DECLARE_NON_COPYABLE (TQHostParameterSet)
};
