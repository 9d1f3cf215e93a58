/*
 * Describes the waveform fit's lines of the parameter file to a LayoutBuilder, and registers both
 * sections and two panel steps with the reader's list. Each values call binds one line to globals.
 * An afterScan lambda on a line corrects out-of-range values once they are scanned. Only the
 * window section depends on the version: from VERSION_3NV each window array takes one line of
 * per-slot values, followed by reserved spare lines; before it, each value of five slots takes a
 * line of its own.
 */
#include "wavefit/wavefit_parameters.h"

#include <string>

#include "fitlimits/fit_limit_tables.h"
#include "model/model_form.h"
#include "shared/parameter_file_parts.h"
#include "shared/wavefit_state.h"
#include "wavefit/fit_display.h"
#include "wavefit/wavefit_settings.h"

namespace ivale::paramfile {

namespace {

constexpr int OLD_WINDOW_SLOTS = 5;  // slots a "MOD" or "2NV" file keeps windows for
// Counts of the spare lines written after the windows from VERSION_3NV on: 20 lines of "1.000000"
// and 15 of "1".
constexpr int RESERVED_WAVE_FLOAT_LINES = 20;
constexpr int RESERVED_WAVE_INT_LINES = 15;

}  // namespace

void waveformFitSettings(LayoutBuilder& b, int) {
    b.values({I(WAVEFORMALIGN), fittedFormInParameterFile(), I(WAVE_FIXED), I(WAVE_FITLIMITS),
              I(WAVE_AUTOFITPARMS), I(AUTOGENFITLIMS), F(FitLimXFold)});
    b.values({I(wave_numpeaksearchpts), I(wave_numiterations), I(wave_numrestarts), I(wave_numpeakavepts),
              I(wave_numdualfitpts), F(f_wave_stepsize)})
        .afterScan = [] {
        keepFlag(AUTOGENFITLIMS, 0);
        keepFlag(WAVE_FIXED, 0);
        keepFlag(WAVE_FITLIMITS, 0);
        keepFlag(WAVE_AUTOFITPARMS, 0);
        // A fold of 1.5 or 2e6 becomes 2.0, while 5.0 is kept. The other settings are only raised
        // to their floors: restarts 1, peak search 500, iterations 10, peak averaging 1, dual fit
        // 0, step size 0.5.
        if (FitLimXFold < 2.0f || FitLimXFold > 1000000.0f) FitLimXFold = 2.0f;
        if (wave_numrestarts < 1) wave_numrestarts = 1;
        if (wave_numpeaksearchpts < 500) wave_numpeaksearchpts = 500;
        if (wave_numiterations < 10) wave_numiterations = 10;
        if (wave_numpeakavepts < 1) wave_numpeakavepts = 1;
        if (wave_numdualfitpts < 0) wave_numdualfitpts = 0;
        if (f_wave_stepsize < 0.5f) f_wave_stepsize = 0.5f;
        return std::string();
    };
}

void waveformFitWindows(LayoutBuilder& b, int version) {
    b.header("[FitWaveforms: start, stop positions for fit]");
    b.values({I(WAVEFORM_NORMALIZED)}).readerSkips = true;
    b.values({F(f_stepsize)});
    b.values({I(AUTOFILTER_ONOFF), I(wave_parse), I(WAVEALIGNCHOICE), F(f_autofilter)}).afterScan = [] {
        // A cutoff of 0 or above 20 becomes 10. wave_parse is held in 1 to 1000, so 0 becomes 1
        // and 5000 becomes 1000.
        if (f_autofilter <= 0.0f || f_autofilter > 20.0f) f_autofilter = 10.0f;
        if (wave_parse < 1) wave_parse = 1;
        if (wave_parse > 1000) wave_parse = 1000;
        keepFlag(WAVEALIGNCHOICE, 0);
        return std::string();
    };
    float* const positions[] = {f_wavefitbaselinepos, f_wavefitalignpos, f_wavefitconcbaselinepos,
                                f_wavefitconcalignpos};
    int* const counts[] = {i_wavefitnumbaselinepts, i_wavefitnumalignpts, i_wavefitnumfitpts};
    // From VERSION_3NV there are seven lines, four of floats then three of ints, each holding
    // slots 1 to NUM_SLOTS. Before it there are 35 one-value lines for slots 1 to 5 (20 floats,
    // then 15 ints). The arrays are indexed from 1, so element 0 is never written.
    if (version >= VERSION_3NV) {
        for (float* array : positions) {
            Line& line = b.values({});
            for (int slot = 1; slot <= NUM_SLOTS; ++slot) line.values.push_back(F(array[slot]));
        }
        for (int* array : counts) {
            Line& line = b.values({});
            for (int slot = 1; slot <= NUM_SLOTS; ++slot) line.values.push_back(I(array[slot]));
        }
        b.spare("1.000000", RESERVED_WAVE_FLOAT_LINES);
        b.spare("1", RESERVED_WAVE_INT_LINES);
    } else {
        for (float* array : positions)
            for (int slot = 1; slot <= OLD_WINDOW_SLOTS; ++slot) b.values({F(array[slot])});
        for (int* array : counts)
            for (int slot = 1; slot <= OLD_WINDOW_SLOTS; ++slot) b.values({I(array[slot])});
    }
}

// The waveform fit's parts of the parameter file, placed by the list beside
// the reader (shared/parameter_file_parts.cpp).
PARAMETER_FILE_SECTION("waveform fit settings", waveformFitSettings);
PARAMETER_FILE_SECTION("waveform fit windows", waveformFitWindows);
PARAMETER_FILE_STEP(SetWaveFitValues);
PARAMETER_FILE_STEP(UpdateWaveFittingPanel);

}  // namespace ivale::paramfile
