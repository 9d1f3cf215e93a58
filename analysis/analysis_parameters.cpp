/*
 * Describes the response analysis's lines of the parameter file and registers them, with steps run
 * around reading and saving, through PARAMETER_FILE_SECTION and PARAMETER_FILE_STEP. Each section
 * function feeds a LayoutBuilder headers and lines of globals (I, F, D, optionally with a format).
 * A line may carry a preset and an afterScan hook that corrects the values just scanned. The steps
 * are registered in the order written at the end.
 */
#include "analysis/analysis_parameters.h"

#include <initializer_list>
#include <string>

#include "analysis/analysis_panel.h"
#include "analysis/analysis_state.h"
#include "analysis/fit_models.h"
#include "analysis/measures.h"
#include "analysis/simplex.h"
#include "analysis/wave_panel.h"
#include "shared/held_trace.h"
#include "shared/parameter_file_parts.h"
#include "shared/sim_settings.h"
// Two values of these lines are the single-channel panels' own: the
// automatic Rs/Cm correction and the dwell fit's tolerance.
#include "shared/rc_state.h"
#include "singlechannel/sc_state.h"

namespace ivale::paramfile {

// The tolerance is written in exponent form with four decimals, e.g. 1e-6 as 1.0000e-06.
void analysisTolerance(LayoutBuilder& b, int) { b.values({D(anfractolerance, "%.4e")}); }

void analysisSettings(LayoutBuilder& b, int) {
    b.header("[Analysis: pksrch,pkave,basepts,basepos,startpos,risebeg,riseend]");
    b.values({I(numpeaksearchpts)});
    Line& flags = b.values({I(numpeakavepts), I(AUTOSAVEMEASURES), I(VERIFYMEASURES), I(OVERLAP), I(RESCALE),
                            I(LOCKCURSORS), I(AUTORSCM)});
    // Before this line is scanned, autosave and verification are set to 0.
    flags.preset = [] { AUTOSAVEMEASURES = VERIFYMEASURES = 0; };
    flags.afterScan = [] {
        for (int* flag : {&AUTOSAVEMEASURES, &VERIFYMEASURES, &OVERLAP, &RESCALE, &LOCKCURSORS, &AUTORSCM})
            keepFlag(*flag, 0);
        return std::string();
    };
    b.values({I(numbaselinepts)});
    b.values({F(baselinepos)});
    b.values({F(analysispos), F(latencypos)}).afterScan = [] {
        // A negative latency start is clamped to 0 ms, e.g. -2.5 becomes 0.
        if (latencypos < 0.0f) latencypos = 0.0f;
        return std::string();
    };
    b.values({F(fracrisestart), F(latencyfrac)}).afterScan = [] {
        // A latency fraction outside 0 to 1 falls back to 0.1, e.g. 1.5 becomes 0.1.
        if (latencyfrac < 0.0f || latencyfrac > 1.0f) latencyfrac = 0.1f;
        return std::string();
    };
    b.values({F(fracriseend)});

    b.header("[Analysis: expmodel,parse,numfitpts,numiter,numrestarts,tol,dual,startpts]");
    b.values({I(expmodel)});
    b.values({I(parse)});
    b.values({I(numfitpts)});
    b.values({I(numiterations)});
    b.values({I(numrestarts)});
    b.values({D(fractolerance), F(sc_tolerance)}).afterScan = [] {
        // A dwell-fit tolerance of 0 takes the analysis fraction tolerance just read, e.g. 1e-6.
        if (sc_tolerance == 0.0f) sc_tolerance = static_cast<float>(fractolerance);
        return std::string();
    };
    b.values({I(numdualfitpts)});
    b.values({I(startfitpts)});

}

void takeAnalysisLength() { i_analysislength = traceLength(); }

void settleAnalysisAfterSaving() {
    i_analysisunits = i_pApS;
    // A value below 500 is raised to it in memory, e.g. 200 becomes 500.
    if (numpeaksearchpts < 500) numpeaksearchpts = 500;
}

// The analysis's parts of the parameter file, placed by the list beside the
// reader (shared/parameter_file_parts.cpp).
PARAMETER_FILE_SECTION("analysis tolerance", analysisTolerance);
PARAMETER_FILE_SECTION("analysis settings", analysisSettings);
PARAMETER_FILE_STEP(takeAnalysisLength);
// The settings are pushed to the panels first and then read back by GetAnValues, which turns the
// window lengths shown in ms into samples.
PARAMETER_FILE_STEP(SetAnValues);
PARAMETER_FILE_STEP(SetWaveValues);
PARAMETER_FILE_STEP(GetAnValues);
PARAMETER_FILE_STEP(settleAnalysisAfterSaving);

}  // namespace ivale::paramfile
