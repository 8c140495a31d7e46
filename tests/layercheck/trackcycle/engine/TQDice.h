#pragma once

// A collaborator of the live track holding it through a declaration ahead: the check must refuse it.
class TQTrack;
