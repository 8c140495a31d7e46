#pragma once

#include "tqkReader.h"
#include "tqkWriter.h"

#include <juce_core/juce_core.h>

class TQSession;

/** The undo ring and the snapshot bank. */
class TQActionManager
{
public:
    explicit TQActionManager (TQSession& owner);

    void startAction();
    void endAction();
    void reset();

    /** The snapshot bank inside its container of a stored state. */
    void serializeSnapshots (tqk::Writer& writer);
    void deserializeSnapshots (tqk::Reader& reader);

    /** Times the ring was emptied (read by tests and the header's undo buttons). */
    int getNumResets() const noexcept   { return numResets; }

private:
    TQSession& manager;
    bool actionOpen = false;
    int numResets = 0;

    JUCE_DECLARE_NON_COPYABLE (TQActionManager)
};
