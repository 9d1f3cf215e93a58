// Routines that start-up and the main window call but that other parts of the
// program own. Until their owners build them, core/standins.cpp holds minimal
// stand-ins; whoever builds a routine moves its declaration to its own header
// and deletes the stand-in.
#pragma once

#include "files/io_error.h"  // io_error
#include "files/parameter_file.h"  // read_parameters, write_parameters
#include "wavefit/fit_display.h"  // UpdateWaveFittingPanel
#include "model/grid_model.h"  // SetKValues
#include "model/grid_panel.h"  // SetupModel
#include "core/stimulus_panel.h"  // SetupStimulusModel
#include "ratetable/rate_table.h"  // GetTableKValues, SetupKTabkeConc

namespace ivale {

}  // namespace ivale
