#pragma once

// For the files that still reach the shared tables by their old unqualified names: the
// sequencer panel, the preset list and the settings page. Every other file includes the
// header of what it uses; this one goes once those include theirs.

#include "TQGenres.h"
#include "TQMidiLearnAction.h"
#include "TQPalette.h"
#include "TQStepNames.h"
#include "TQTooltips.h"

using TQGenres::genreNames;
using TQMidiLearn::midiLearnActions;
using TQPalette::trackColours;
using TQStepNames::quantizationNames;
using TQTooltips::midiImportMappingTooltip;
