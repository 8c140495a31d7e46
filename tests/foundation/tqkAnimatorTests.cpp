/*
 * Drives the animator with step functions that count their calls, first by calling timerCallback()
 * directly and later through the message loop. An animation is keyed by its component: a step
 * function returning true stays for the next tick, one returning false is removed, and adding
 * again for the same component replaces the old one. The timer runs only while entries are left,
 * and the captured variables must outlive the animator's ticks.
 */
#include "tqkAnimator.h"

#include "TQMessageLoop.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

TEST (tqkAnimator, StepFunctionsRunUntilTheyFinish)
{
    tqk::Animator animator;
    juce::Component a, b;
    int callsA = 0, callsB = 0;

    animator.addAnimation (&a, [&] { ++callsA; return false; });
    // True after calls one and two, false after the third, so exactly three calls are expected.
    animator.addAnimation (&b, [&] { return ++callsB < 3; });
    EXPECT_EQ (animator.getNumAnimations(), 2u);

    // Ticks are made by hand while no message loop runs, which keeps the counts exact.
    animator.timerCallback();
    EXPECT_EQ (callsA, 1);
    EXPECT_EQ (callsB, 1);
    EXPECT_FALSE (animator.isAnimating (&a));
    EXPECT_TRUE (animator.isAnimating (&b));

    // Two more ticks would finish b; the others would show any call made after its end.
    for (int i = 0; i < 5; ++i)
        animator.timerCallback();

    EXPECT_EQ (callsA, 1);
    EXPECT_EQ (callsB, 3);
    EXPECT_EQ (animator.getNumAnimations(), 0u);

    // With nothing left to animate the timer has stopped, and a tick does nothing.
    EXPECT_FALSE (animator.isTimerRunning());
    animator.timerCallback();
    EXPECT_FALSE (animator.isTimerRunning());
}

TEST (tqkAnimator, ReplacingAndDeletedComponents)
{
    tqk::Animator animator;
    juce::Component a;
    auto doomed = std::make_unique<juce::Component>();
    int oldCalls = 0, newCalls = 0, doomedCalls = 0;

    animator.addAnimation (&a, [&] { ++oldCalls; return true; });
    animator.addAnimation (&a, [&] { ++newCalls; return true; });
    animator.addAnimation (doomed.get(), [&] { ++doomedCalls; return true; });
    animator.addAnimation (nullptr, [] { ADD_FAILURE() << "called without a component"; return true; });
    animator.addAnimation (&a, [&] { ++newCalls; return true; });
    // The three are a, the doomed component and the null one. Entries without a living component
    // still count here and are dropped by the next tick without being called.
    EXPECT_EQ (animator.getNumAnimations(), 3u);

    doomed.reset();
    animator.timerCallback();
    animator.timerCallback();

    EXPECT_EQ (oldCalls, 0);
    // Two functions for a raise this counter. Two ticks giving 2 and not 4 shows that just one of
    // them was kept.
    EXPECT_EQ (newCalls, 2);
    EXPECT_EQ (doomedCalls, 0);
    EXPECT_EQ (animator.getNumAnimations(), 1u);

    juce::Component noStep;
    // An empty function is never invoked; the entry simply goes at the next tick.
    animator.addAnimation (&noStep, {});
    animator.timerCallback();
    EXPECT_FALSE (animator.isAnimating (&noStep));
}

TEST (tqkAnimator, StepFunctionsMayAddAndReplaceDuringATick)
{
    tqk::Animator animator;
    juce::Component a, b;
    std::vector<std::unique_ptr<juce::Component>> extra;
    int oldA = 0, newA = 0, oldB = 0, newB = 0, extraCalls = 0;

    for (int i = 0; i < 200; ++i)
        extra.push_back (std::make_unique<juce::Component>());

    // a replaces itself and b (whichever of the two the map visits first), and adds many
    // animations, forcing the map to grow while it is being walked.
    animator.addAnimation (&b, [&] { ++oldB; return true; });
    animator.addAnimation (&a, [&]
    {
        ++oldA;
        animator.addAnimation (&a, [&] { ++newA; return true; });
        animator.addAnimation (&b, [&] { ++newB; return true; });

        for (auto& c : extra)
            animator.addAnimation (c.get(), [&] { ++extraCalls; return false; });

        return true;
    });

    animator.timerCallback();
    EXPECT_EQ (oldA, 1);
    EXPECT_LE (oldB, 1);        // called only if visited before a replaced it
    const auto oldBAfterFirstTick = oldB;
    // Whatever is added during a tick waits for the next one, even a replacement for the function
    // that is running.
    EXPECT_EQ (newA, 0);
    EXPECT_EQ (newB, 0);
    EXPECT_EQ (extraCalls, 0);
    // The 200 extra components plus a and b, each held once.
    EXPECT_EQ (animator.getNumAnimations(), 202u);

    animator.timerCallback();
    EXPECT_EQ (oldA, 1);
    EXPECT_EQ (oldB, oldBAfterFirstTick);
    EXPECT_EQ (newA, 1);
    EXPECT_EQ (newB, 1);
    EXPECT_EQ (extraCalls, 200);
    // The extra ones returned false after their single call, which leaves a and b.
    EXPECT_EQ (animator.getNumAnimations(), 2u);
}

TEST (tqkAnimator, TicksOnTheMessageLoopAndDestroysWithoutCalling)
{
    juce::Component a;
    int calls = 0;
    // Its use count tells how many copies of the step function are alive, as each copy holds one
    // reference.
    auto flag = std::make_shared<int> (0);

    {
        tqk::Animator animator;
        animator.addAnimation (&a, [&calls, flag] { ++calls; return true; });
        EXPECT_TRUE (tqtest::runMessageLoopUntil ([&] { return calls >= 3; }, 3000));
        // One reference is the local variable, the other belongs to the animator's stored
        // function. Destroying the animator must release the latter.
        EXPECT_EQ (flag.use_count(), 2);
    }

    const auto callsAtDestruction = calls;
    EXPECT_EQ (flag.use_count(), 1);
    // Runs the loop again so that a late tick would have the chance to show itself.
    tqtest::runMessageLoopFor (50);
    EXPECT_EQ (calls, callsAtDestruction);
}

TEST (tqkAnimator, TimerRunsOnlyWhileSomethingIsAnimated)
{
    tqk::Animator animator;
    juce::Component a, b;
    EXPECT_FALSE (animator.isTimerRunning());   // an idle editor's animator wakes nobody

    int callsA = 0;
    animator.addAnimation (&a, [&] { return ++callsA < 3; });
    EXPECT_TRUE (animator.isTimerRunning());
    EXPECT_EQ (animator.getTimerInterval(), tqk::Animator::tickMilliseconds);

    // The tick that ends the last animation stops the timer.
    ASSERT_TRUE (tqtest::runMessageLoopUntil ([&] { return callsA == 3; }, 3000));
    EXPECT_FALSE (animator.isTimerRunning());

    // A step function that hands over to another component keeps it going; one whose
    // component goes before its first tick ends it too.
    int callsB = 0;
    auto doomed = std::make_unique<juce::Component>();
    animator.addAnimation (doomed.get(), [] { ADD_FAILURE() << "called after its component went"; return true; });
    // Adds b from within the tick that ends a and drops the doomed component. Whether to stop the
    // timer must be decided after such additions count, or b would never be called.
    animator.addAnimation (&a, [&]
    {
        animator.addAnimation (&b, [&] { return ++callsB < 2; });
        return false;
    });
    doomed.reset();

    ASSERT_TRUE (tqtest::runMessageLoopUntil ([&] { return callsB == 2; }, 3000));
    EXPECT_FALSE (animator.isTimerRunning());
    EXPECT_EQ (animator.getNumAnimations(), 0u);
}
