#pragma once

#include "TQHostParameters.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>

class TQManager;

/** The plug-in's 84 host parameters. They keep no value of their own: the host reads the
    model and writes it through them, and the program's own changes reach the host through
    the controls manager, which this set serves. The processor owns the parameter objects;
    the set lives as long as the processor's manager and detaches itself when it goes. */
class TQHostParameterSet : public TQHostParameters
{
public:
    class ExposedParameter : public juce::AudioProcessorParameter
    {
    public:
        ExposedParameter (TQManager& manager, TQExposedParameterId id);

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

    /** The name and default of each id (empty and 0 for any other). */
    static juce::String nameFor (TQExposedParameterId id);
    static float defaultFor (TQExposedParameterId id);

private:
    TQManager& manager;
    std::array<ExposedParameter*, numParameters> parameters {};

    JUCE_DECLARE_NON_COPYABLE (TQHostParameterSet)
};
