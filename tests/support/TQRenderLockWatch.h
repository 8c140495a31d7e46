#pragma once

namespace tqtest
{

/** Tells the test run's render lock watch (TestMain) that the running test provokes that
    many violations on purpose, so that they do not fail the run. */
void expectRenderLockViolations (int count);

} // namespace tqtest
