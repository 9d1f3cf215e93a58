/*
 * Builds a snapshot, keyed by name, of the program's globals and of some panel controls and table
 * cells, each value held as text, so that a test can take one before a command and one after it.
 * Large arrays are reduced by hashOf to one decimal hash per array, numbers go through
 * std::to_string and strings are kept as they are. programState reads every value afresh on each
 * call. differences walks the first snapshot and reports each name whose text in the second one
 * differs.
 */
#include "tests/files/program_state.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "analysis/analysis_state.h"
#include "analysis/results_table.h"
#include "core/table_commands.h"
#include "model_uir.h"
#include "platform/ui/ui.h"
#include "shared/datafile_state.h"
#include "shared/files_state.h"
#include "shared/model_state.h"
#include "shared/ratetable_state.h"
#include "shared/rc_state.h"
#include "shared/shared_state.h"
#include "shared/sim_settings.h"
#include "shared/traces.h"
#include "shared/wavefit_state.h"
#include "singlechannel/dwell_histograms_2d.h"
#include "singlechannel/sc_state.h"
#include "singlechannel/variance_state.h"

namespace ivale {

namespace {

// Only this many samples at the start of each row are hashed however long the row is, so a change
// beyond them goes unseen.
constexpr std::size_t kHashedSamples = 65536;

std::string cell(int panel, int control, int row, int column) {
    std::string text;
    ui::getTableCellVal(panel, control, {row, column}, text);
    return text;
}

// The value starts as zero or empty before the control is read. Strings come back as read, and
// numbers come back through std::to_string.
template <typename T>
std::string ctrl(int panel, int control) {
    T value{};
    ui::getCtrlVal(panel, control, value);
    if constexpr (std::is_same_v<T, std::string>)
        return value;
    else
        return std::to_string(value);
}

}  // namespace

std::string hashOf(const float* values, std::size_t length, std::size_t rows) {
    // Four lanes of pairs of samples, so that the multiplications overlap.
    std::uint64_t lane[4] = {1469598103934665603ULL, 7, 11, 13};
    for (std::size_t r = 0; r < rows; ++r) {
        // Rows lie `length` floats apart, even when only the first kHashedSamples of each row are
        // hashed.
        const float* row = values + r * length;
        const std::size_t n = std::min(length, kHashedSamples);
        std::size_t i = 0;
        // Each step takes eight floats, two to a lane: lane l takes floats i+2l and i+2l+1 as one
        // 64-bit word, XORs it in and multiplies. For a row of 10 samples the step covers floats 0
        // to 7, and the loop below folds 8 and 9 into lane 0 one at a time.
        for (; i + 8 <= n; i += 8)
            for (int l = 0; l < 4; ++l) {
                std::uint64_t pair;
                // memcpy takes the floats' raw bit patterns, so the hash tells 0.0 from -0.0 and
                // never rounds a value.
                std::memcpy(&pair, row + i + 2 * l, 8);
                lane[l] = (lane[l] ^ pair) * 1099511628211ULL;
            }
        for (; i < n; ++i) {
            std::uint32_t bits;
            std::memcpy(&bits, row + i, 4);
            lane[0] = (lane[0] ^ bits) * 1099511628211ULL;
        }
    }
    // The lanes are shifted by different counts before the XOR, so the same bits in two lanes do
    // not cancel. The result is returned as decimal text.
    return std::to_string(lane[0] ^ (lane[1] << 1) ^ (lane[2] << 2) ^ (lane[3] << 3));
}

ProgramState programState() {
    ProgramState s;
    // Values convertible to std::string are stored as they are, and anything else goes through
    // std::to_string. Floats and doubles therefore keep six decimals: 0.5000001 and 0.5000002 both
    // become 0.500000, and such a change is not reported.
    auto put = [&](const std::string& name, const auto& value) {
        if constexpr (std::is_convertible_v<decltype(value), std::string>)
            s[name] = value;
        else
            s[name] = std::to_string(value);
    };
    put("trace", hashOf(fp_output, MAXDATAPTS));
    put("ul_length", ul_length);
    put("adinterval", adinterval);
    put("numepisodes", numepisodes);
    put("currentsection", currentsection);
    put("numchannels", numchannels);
    put("numsamples", numsamples);
    put("DATATYPE", DATATYPE);
    put("DATAPRESENT", DATAPRESENT);
    put("SIMULATED", int(SIMULATED));
    put("RC_CORRECTED", int(RC_CORRECTED));
    put("RC_FILTERED", int(RC_FILTERED));
    put("PARSE", int(PARSE));
    put("datafilename", std::string(datafilename));
    put("stimulusfilename", std::string(stimulusfilename));
    put("cfgfilename", std::string(cfgfilename));
    put("tablefilename", std::string(tablefilename));
    put("rate 1-2", Tk[1][2]);
    put("stimulus", hashOf(&fp_stim[0][0], MAXDATAPTS, NUM_STIM_PROFILES));
    put("STIM_MODE", STIM_MODE);
    put("STIMULUS_PROFILE_LOADED", STIMULUS_PROFILE_LOADED);
    // Slots are numbered 1 and 2. The control ids for slot 2 are taken as those of slot 1 plus
    // one.
    for (int n = 1; n <= 2; ++n) {
        const std::string slot = "slot " + std::to_string(n) + " ";
        put(slot + "data", hashOf(fp_output_fit[n], SLOT_SAMPLES));
        put(slot + "stimulus", hashOf(&fp_conc_fit[n][0][0], SLOT_SAMPLES, NUM_STIM_PROFILES));
        put(slot + "loaded", FITDATATRACE[n]);
        put(slot + "in fit", i_numcurves_to_fit[n]);
        put(slot + "data length", FitDataLength[n]);
        put(slot + "stimulus length", FitStimLength[n]);
        put(slot + "data toggle", ctrl<int>(panelHandleFitData, FITDATA_DATA1 + n - 1));
        put(slot + "stimulus toggle", ctrl<int>(panelHandleFitData, FITDATA_STIM1 + n - 1));
        put(slot + "data label", ctrl<std::string>(panelHandleFitData, FITDATA_DATAFILE1 + n - 1));
        put(slot + "stimulus label", ctrl<std::string>(panelHandleFitData, FITDATA_STIMFILE1 + n - 1));
    }
    put("slots in fit", i_totnumfitcurves);
    put("slots shown", i_showcurve);
    put("fitdataadinterval", fitdataadinterval);
    put("fitstimadinterval", fitstimadinterval);
    put("i_fitwavedisplaylength", i_fitwavedisplaylength);
    put("WAVEFORM_NORMALIZED", WAVEFORM_NORMALIZED);
    put("open times", hashOf(f_opentimes, MAX_DWELLS));
    put("closed times", hashOf(f_closedtimes, MAX_DWELLS));
    put("f_numopens", f_numopens);
    put("f_numcloses", f_numcloses);
    put("open times of all classes", hashOf(f_opentimes0, MAX_DWELLS));
    put("i_numrawopens0", i_numrawopens0);
    put("raw open times of class 1", hashOf(f_opentimes1, MAX_DWELLS));
    put("i_numrawopens1", i_numrawopens1);
    // Two hashes are joined into one string, so a change to either row changes the entry. Only the
    // first 1000 values of each row are covered.
    put("dwell list", hashOf(f_dwtfile[0], 1000) + hashOf(f_dwtfile[1], 1000));
    put("i_numdwt", i_numdwt);
    put("variance points", hashOf(fit_current, VARDATA_CAPACITY) + hashOf(fit_variance, VARDATA_CAPACITY));
    put("numvardatapts", numvardatapts);
    put("spectrum points", hashOf(fit_frequency, VARDATA_CAPACITY) + hashOf(fit_spectrum3, VARDATA_CAPACITY));
    put("numspecdatapts", numspecdatapts);
    // Columns 2 and 3 of row 1 of the results table, joined by a space.
    put("results row 1", cell(panelHandleAn, ANALYSIS_RESULTS, 1, 2) + " " + cell(panelHandleAn, ANALYSIS_RESULTS, 1, 3));
    put("itableposition", itableposition);
    put("q_probabilities", hashOf(q_probabilities, 21));
    put("dose-response points", hashOf(doseresponse_conc, DOSE_RESPONSE_POINTS) +
                                    hashOf(doseresponse_data, DOSE_RESPONSE_POINTS));
    put("doseresponse_num", doseresponse_num);
    put("previous dose-response points", hashOf(lastdoseresponse_conc, DOSE_RESPONSE_POINTS) +
                                             hashOf(lastdoseresponse_data, DOSE_RESPONSE_POINTS));
    put("lastdoseresponse_num", lastdoseresponse_num);
    put("fitted dose-response points", hashOf(fit_doseresponse_data, DOSE_RESPONSE_POINTS));
    put("Hill parameters", std::to_string(DR_EC50) + " " + std::to_string(DR_Hill_Slope) + " " +
                               std::to_string(DR_Maximum) + " " + std::to_string(DR_Minimum) + " " +
                               std::to_string(DR_num));
    // Each histogram is hashed as DDD_TIME_BINS rows of DDD_DURATION_BINS samples.
    put("2-D histograms", hashOf(&ohistogram[0][0], DDD_DURATION_BINS, DDD_TIME_BINS) +
                              hashOf(&chistogram[0][0], DDD_DURATION_BINS, DDD_TIME_BINS));
    put("2-D counts", std::to_string(i_totopens) + " " + std::to_string(i_totcloses));
    // The IV table is hashed as two rows of RC_IV_CAPACITY values each.
    put("IV table", hashOf(&f_RC_IV[0][0], RC_IV_CAPACITY, 2));
    put("i_RC_numIVpts", i_RC_numIVpts);
    put("RSCM_IV", RSCM_IV);
    put("IVfilename", std::string(IVfilename));
    put("totalnumdatapts", totalnumdatapts);
    return s;
}

// Only names present in both snapshots are compared, so a name found in just one of them is never
// reported. Each difference adds a newline, two spaces and, for numepisodes going from 3 to 4,
// "numepisodes: 3 -> 4". Names follow the map's sorted order.
std::string differences(const ProgramState& before, const ProgramState& after) {
    std::string out;
    for (const auto& [name, value] : before) {
        const auto it = after.find(name);
        if (it != after.end() && it->second != value) out += "\n  " + name + ": " + value + " -> " + it->second;
    }
    return out;
}

}  // namespace ivale
