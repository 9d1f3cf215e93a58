// The response analysis's sections of the parameter file: the analysis
// tolerance among the extra settings, and the "[Analysis: ...]" settings of
// the measures and of the exponential fits.
#pragma once

#include "files/parameter_layout.h"

namespace ivale::paramfile {

// The simplex tolerance of the analysis, a line of "[extra storage space]".
void analysisTolerance(LayoutBuilder& b, int version);
// "[Analysis: pksrch,...]" and "[Analysis: expmodel,...]".
void analysisSettings(LayoutBuilder& b, int version);

// After a file was read whole: the analysis length follows the record length.
void takeAnalysisLength();
// After a save's text was made: the analysis units follow the units of the
// run, and the peak search is not shorter than 500 points (the file keeps
// the value it had).
void settleAnalysisAfterSaving();

}  // namespace ivale::paramfile
