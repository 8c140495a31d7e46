/*
 * Forces each listed wrapper type in turn through a RunAs object and checks what isRunningAsPlugin
 * and isRunningStandalone answer.
 */
#include "TQRunAs.h"
#include "TQRunMode.h"

#include <gtest/gtest.h>

using namespace tqtest;

TEST (RunMode, EveryWrapperTypeIsAPlugInTheStandaloneProgramOrNeither)
{
    using W = juce::AudioProcessor::WrapperType;
    struct Case { W type; bool plugin, standalone; };
    const Case cases[] = {
        { W::wrapperType_VST3,       true,  false },
        { W::wrapperType_VST,        true,  false },
        { W::wrapperType_AAX,        true,  false },
        { W::wrapperType_Standalone, false, true  },
        { W::wrapperType_Undefined,  false, false },   // a host of its own, and these tests
    };

    for (const auto& c : cases)
    {
        // It needs a name: an unnamed temporary would be destroyed at the semicolon, before the
        // two checks run.
        const RunAs as (c.type);
        EXPECT_EQ (isRunningAsPlugin(), c.plugin) << (int) c.type;
        EXPECT_EQ (isRunningStandalone(), c.standalone) << (int) c.type;
    }

    // With no RunAs object alive, both answers are false.
    EXPECT_FALSE (isRunningAsPlugin());
    EXPECT_FALSE (isRunningStandalone());
}
