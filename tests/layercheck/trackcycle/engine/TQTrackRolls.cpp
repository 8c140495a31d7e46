// The rolls of the live track reaching back for the track they roll: the check must refuse it.
#include "TQTrack.h"
