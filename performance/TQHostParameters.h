#pragma once

/** Index 0 to 83 of a host parameter. */
using TQExposedParameterId = int;

/** The plug-in's host parameters as the controls manager sees them: the plug-in layer
    implements it, the standalone program has none. */
class TQHostParameters
{
public:
    static constexpr int numParameters = 84;

    virtual ~TQHostParameters() = default;

    /** Tells the host the new normalised value of a parameter, as one change gesture unless
        one is open. Called only on the message thread and never under a track's lock. */
    virtual void sendValueToHost (TQExposedParameterId id, float value) = 0;

    /** Open and close one change gesture around a control's drag, so that the values sent
        meanwhile are one edit for the host. Message thread only. */
    virtual void beginGesture (TQExposedParameterId) {}
    virtual void endGesture (TQExposedParameterId) {}
};
