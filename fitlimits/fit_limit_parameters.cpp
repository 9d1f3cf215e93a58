#include "fitlimits/fit_limit_parameters.h"

#include <initializer_list>

#include "fitlimits/fit_limit_tables.h"
#include "fitlimits/wave_parameter_list.h"
#include "shared/parameter_file_parts.h"
// The simplex's working table is one of the limit tables the file carries.
#include "shared/fit_state.h"

namespace ivale::paramfile {

namespace {

constexpr int FIT_ROWS_MOD = 36;  // fit-parameter rows of a "MOD" file
constexpr int FIT_ROWS = 72;      // of every later layout

}  // namespace

void fitLimits(LayoutBuilder& b, int version) {
    const int fitRows = version == VERSION_MOD ? FIT_ROWS_MOD : FIT_ROWS;
    b.header("[Analysis: Fit limits hi,lo for vertex 1-72]");
    for (int v = 1; v <= fitRows; ++v)
        for (int side : {1, 0})
            b.values({D(hiloparameter[v][side]), D(wave_hiloparameter[v][side]), D(sc_hiloparameter[v][side]),
                      D(an_hiloparameter[v][side]), D(var1_hiloparameter[v][side]),
                      D(varsub_hiloparameter[v][side]), D(spec_hiloparameter[v][side])});
    b.header("[Analysis: Fixed fit params for vertex 1-72]");
    for (int v = 1; v <= fitRows; ++v) b.values({I(fixedvar[v]), I(wave_fixedvar[v])});
    b.header("[Analysis: Seeds for vertex 1-72, fitlims,autoseed,fixfree]");
    for (int v = 1; v <= fitRows; ++v) b.values({D(fvparameters[v]), D(wave_fvparameters[v])});
    b.values({I(FITLIMITS)});
    b.values({I(AUTOFITPARMS)});
    b.values({I(FIXED)});
}

// The fit limits' parts of the parameter file, placed by the list beside the
// reader (shared/parameter_file_parts.cpp).
PARAMETER_FILE_SECTION("fit limits", fitLimits);
PARAMETER_FILE_STEP(takeStoredWaveLimits);
PARAMETER_FILE_STEP(listWaveLimitsForSaving);

}  // namespace ivale::paramfile
