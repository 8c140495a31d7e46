// A collaborator of the live track reaching back for the track: the check must refuse it.
#include "TQTrack.h"
