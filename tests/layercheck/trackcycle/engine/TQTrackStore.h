#pragma once

// The stored state of the live track holding the track it applies to: the check must refuse it.
class TQTrack;
