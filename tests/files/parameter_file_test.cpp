// Parameter files: a full state written and read back, the older layouts,
// the replacements the reader makes, bad input refused with nothing changed,
// the writer's file and its failures, and start-up with and without
// "config.mod".
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "analysis/analysis_state.h"
#include "analysis/fit_models.h"
#include "analysis/measures.h"
#include "analysis/simplex.h"
#include "core/settings_panels.h"
#include "shared/shared_state.h"
#include "core/startup.h"
#include "files/files_state.h"
#include "files/parameter_file.h"
#include "analysis/analysis_panel.h"
#include "tests/files/files_test_util.h"
#include "fitlimits/fit_limit_tables.h"
#include "model/grid_links.h"
#include "model_uir.h"
#include "platform/ui/ui.h"
#include "platform/ui/ui_test.h"
#include "shared/ratetable_state.h"
#include "shared/rc_state.h"
#include "singlechannel/sc_state.h"
#include "wavefit/wavefit_state.h"

namespace ivale {
namespace {

namespace fs = std::filesystem;
namespace uit = ui::test;
using ivale::testing::readText;
using ivale::testing::TempFolder;

// ---------------------------------------------------------------- the state

// Every global a parameter file carries, listed here independently of the
// file layout, as "name=value" lines (floats and doubles to the last digit).
std::vector<std::string> stateDump() {
    // Entries are appended in one fixed order, and comparisons go by position, so entry i of two
    // dumps always names the same global.
    std::vector<std::string> out;
    // Any streamable value becomes name=value with 17 significant digits, enough to tell apart two
    // floats or doubles that differ only in their last bit.
    auto put = [&out](const std::string& name, auto value) {
        std::ostringstream s;
        s.precision(17);
        s << name << "=" << value;
        out.push_back(s.str());
    };
    // Builds entry names with one or two indices: idx("Tk", 3, 4) is "Tk[3][4]", and idx("drug",
    // 2) is "drug[2]".
    auto idx = [](const char* name, int a, int b = -1) {
        return std::string(name) + "[" + std::to_string(a) + (b >= 0 ? "][" + std::to_string(b) : "") + "]";
    };
// #x turns the argument into its own name, so PUT(ul_length) adds "ul_length=...".
#define PUT(x) put(#x, x)
    for (int s = 1; s <= 20; ++s) {
        put(idx("switch", s), *stateSwitch[s]);
        put(idx("iSonoff", s), iSonoff[s]);
        put(idx("monitoredstate", s), monitoredstate[s]);
        put(idx("f_initialconditions", s), f_initialconditions[s]);
        put(idx("stateLabel", s), std::string(stateLabel[s]));
        put(idx("tableStateLabel", s), std::string(tableStateLabel[s]));
        put(idx("TkiSonoff", s), TkiSonoff[s]);
    }
    // conductance includes index 0, giving 21 entries.
    for (int s = 0; s <= 20; ++s) put(idx("conductance", s), conductance[s]);
    for (int c = 1; c <= 6; ++c) put(idx("drug", c), std::string(drugName[c]));
    // Rate-table cells are dumped only where a grid link joins two states, in both directions.
    for (int n = 1; n <= 31; ++n) {
        put(idx("Kon", n), *gridRateOn[n]);
        put(idx("Koff", n), *gridRateOff[n]);
        for (auto [i, j] : {std::pair{gridLinks[n].lower, gridLinks[n].higher},
                            std::pair{gridLinks[n].higher, gridLinks[n].lower}}) {
            // c*10000+i*100+j packs the table and the cell into one index: c=6, i=12, j=3 gives
            // kconc[61203].
            for (int c = 1; c <= 6; ++c) put(idx("kconc", c * 10000 + i * 100 + j), (*kconc[c])[i][j]);
            put(idx("kivolt", i, j), kivolt[i][j]);
            put(idx("kvolt1", i, j), kvolt1[i][j]);
            put(idx("kvolt2", i, j), kvolt2[i][j]);
        }
    }
    PUT(i_IntegrateMonteCarlo); PUT(numpasses); PUT(ul_length); PUT(i_runinterval); PUT(ul_numevents);
    PUT(i_analysislength); PUT(openstate); PUT(i_startstate); PUT(i_reseedsimulation); PUT(MULTIPLESUBUNITS);
    PUT(i_pApS); PUT(i_showalltraces); PUT(i_autoanalyze); PUT(AUTOSAVE); PUT(AUTOSAVEFILETYPE);
    PUT(f_integrationsteps); PUT(f_integrationsteps_RK5); PUT(temperature); PUT(anfractolerance);
    PUT(WAVEFORMALIGN); PUT(wave_ModelInterface); PUT(WAVE_FIXED); PUT(WAVE_FITLIMITS); PUT(WAVE_AUTOFITPARMS);
    PUT(AUTOGENFITLIMS); PUT(FitLimXFold); PUT(wave_numpeaksearchpts); PUT(wave_numiterations);
    PUT(wave_numrestarts); PUT(wave_numpeakavepts); PUT(wave_numdualfitpts); PUT(f_wave_stepsize);
    // The char AUTOFILTER is widened so that it prints as a number, not a character.
    PUT(CALCEQUILPROB); PUT(WAVEEQUILPROB); put("AUTOFILTER", int(AUTOFILTER)); PUT(Fc_cutoff); PUT(AUTONOISE);
    PUT(f_STD); PUT(VARIABLEAMPLITUDE); PUT(f_ampstd);
    PUT(adinterval); PUT(f_voltage); PUT(f_voltage_rev); PUT(i_valence);
    PUT(STIM_MODE); PUT(AutoStepAmplitude); PUT(AutoStepStart); PUT(AutoStepStop); PUT(ManualStepAmplitude);
    PUT(STEPRAMP); PUT(ManualStepStart); PUT(StepTauRise); PUT(ManualStepStop); PUT(StepTauDecay); PUT(ExpStart);
    PUT(ExpAmplitude1); PUT(ExpAmplitude2); PUT(ExpTau1); PUT(ExpTau2); PUT(ExpTauRise); PUT(ExpOffset);
    PUT(exponential_rise); PUT(num_exponentials); PUT(LPFilterCutoff); PUT(LPBW_pole); PUT(train_step_exp);
    PUT(train_steps); PUT(train_rise); PUT(train_start); PUT(train_interval); PUT(autofilter); PUT(autodrugvolt);
    PUT(LOGLIN);
    PUT(numpeaksearchpts); PUT(numpeakavepts); PUT(AUTOSAVEMEASURES); PUT(VERIFYMEASURES); PUT(OVERLAP);
    PUT(RESCALE); PUT(LOCKCURSORS); PUT(AUTORSCM); PUT(numbaselinepts); PUT(baselinepos); PUT(analysispos);
    PUT(latencypos); PUT(fracrisestart); PUT(latencyfrac); PUT(fracriseend);
    PUT(expmodel); PUT(parse); PUT(numfitpts); PUT(numiterations); PUT(numrestarts); PUT(fractolerance);
    PUT(sc_tolerance); PUT(numdualfitpts); PUT(startfitpts);
    // The seven limit tables, in the order their keys count: table t gets keys t*100+1 to
    // t*100+72, so limits[305][0] is table 3, vertex 5, low side.
    double (*const tables[])[2] = {hiloparameter, wave_hiloparameter, sc_hiloparameter, an_hiloparameter,
                                   var1_hiloparameter, varsub_hiloparameter, spec_hiloparameter};
    for (int v = 1; v <= 72; ++v) {
        for (int t = 0; t < 7; ++t)
            for (int side = 0; side < 2; ++side) put(idx("limits", t * 100 + v, side), tables[t][v][side]);
        put(idx("fixedvar", v), fixedvar[v]);
        put(idx("wave_fixedvar", v), wave_fixedvar[v]);
        put(idx("fvparameters", v), fvparameters[v]);
        put(idx("wave_fvparameters", v), wave_fvparameters[v]);
    }
    PUT(FITLIMITS); PUT(AUTOFITPARMS); PUT(FIXED);
    PUT(f_stepsize); PUT(AUTOFILTER_ONOFF); PUT(wave_parse); PUT(WAVEALIGNCHOICE); PUT(f_autofilter);
    for (int slot = 1; slot <= 15; ++slot) {
        put(idx("f_wavefitbaselinepos", slot), f_wavefitbaselinepos[slot]);
        put(idx("f_wavefitalignpos", slot), f_wavefitalignpos[slot]);
        put(idx("f_wavefitconcbaselinepos", slot), f_wavefitconcbaselinepos[slot]);
        put(idx("f_wavefitconcalignpos", slot), f_wavefitconcalignpos[slot]);
        put(idx("i_wavefitnumbaselinepts", slot), i_wavefitnumbaselinepts[slot]);
        put(idx("i_wavefitnumalignpts", slot), i_wavefitnumalignpts[slot]);
        put(idx("i_wavefitnumfitpts", slot), i_wavefitnumfitpts[slot]);
    }
    // Every cell of the 20 by 20 tables, diagonal included, with Tkc packed like kconc.
    for (int i = 1; i <= 20; ++i)
        for (int j = 1; j <= 20; ++j) {
            put(idx("Tk", i, j), Tk[i][j]);
            for (int c = 1; c <= 6; ++c) put(idx("Tkc", c * 10000 + i * 100 + j), (*Tkc[c])[i][j]);
            put(idx("Tkvi", i, j), Tkvi[i][j]);
            put(idx("Tkv1", i, j), Tkv1[i][j]);
            put(idx("Tkv2", i, j), Tkv2[i][j]);
        }
    for (int n = 1; n <= 60; ++n) {
        for (int f = 0; f < 6; ++f) put(idx("iconstraints", n, f), iconstraints[n][f]);
        put(idx("fconstraints", n), fconstraints[n]);
    }
    for (int n = 1; n <= 40; ++n)
        for (int f = 0; f < 11; ++f) put(idx("iloopconstraints", n, f), iloopconstraints[n][f]);
    for (int s = 0; s < 49; ++s)
        for (int p = 0; p < 6; ++p) put(idx("fst", s, p), fst[s][p]);
    // The description and version close the dump; the older-layout test skips both by name and
    // checks them separately.
    put("cfgdescription", std::string(cfgdescription));
    PUT(version);
#undef PUT
    return out;
}

// Gives every carried global a value of its own, within the ranges the
// reader accepts; `seed` makes two fillings differ everywhere. Real values
// have awkward digits (and some are far below 1e-6) so that nothing survives
// a round trip by rounding luck.
void fillState(int seed) {
    // One counter, pre-incremented by each helper, drives every value. The result depends on seed
    // alone, so a second call with the same seed rebuilds the same state, which the missing-file
    // test relies on.
    int counter = seed * 7919;
    // Gives values between 0.1 and about 12.41, never zero; a counter that is a multiple of 9973
    // gives exactly the 0.1 floor.
    auto real = [&counter] { return float((++counter) % 9973) * 1.2345678e-3f + 0.1f; };
    // Grows with the counter: about 2.6e-6 near 7920 for seed 1 and 5.2e-6 near 15840 for seed 2,
    // values that six fixed decimals cannot hold.
    auto tiny = [&counter] { return double(++counter) * 3.3e-10; };
    // Gives 0 or 1 by the counter's parity.
    auto flag = [&counter] { return (++counter) % 2; };
    // Gives an int from low to low+span-1; count(-2, 5) gives -2 to 2.
    auto count = [&counter](int low, int span) { return low + (++counter) % span; };
    // Appends the counter's number to the stem, then cuts the text to size-1 characters so the
    // terminating null fits in the slot.
    auto name = [&counter](char* slot, int size, const char* stem) {
        const std::string text = std::string(stem) + std::to_string(++counter);
        std::snprintf(slot, size, "%s", text.substr(0, size - 1).c_str());
    };
    for (int s = 1; s <= 20; ++s) {
        *stateSwitch[s] = flag();
        monitoredstate[s] = flag();
        f_initialconditions[s] = real();
        // A long stem for state 1 reaches the label slot's limit; the other states use short
        // stems.
        name(stateLabel[s], STATE_LABEL_SIZE, s == 1 ? "Closed state number" : "S");
        name(tableStateLabel[s], STATE_LABEL_SIZE, "T");
    }
    // Covers every element of conductance, index 0 too.
    for (float& g : conductance) g = real();
    // Drug 1 gets the long name; drugs 2 to 6 get short ones.
    for (int c = 1; c <= 6; ++c) name(drugName[c], DRUG_NAME_SIZE, c == 1 ? "Acetylcholine chloride (carbachol)" : "drug ");
    // On-rate 1 is 4e-7, which six fixed decimals would lose. The other on-rates are large with a
    // tiny part, and every off-rate is tiny.
    for (int n = 1; n <= 31; ++n) {
        *gridRateOn[n] = n == 1 ? 4e-7 : real() * 1000.0 + tiny();
        *gridRateOff[n] = tiny();
        // Writes the same cells the dump walks, both directions per link.
        for (auto [i, j] : {std::pair{gridLinks[n].lower, gridLinks[n].higher},
                            std::pair{gridLinks[n].higher, gridLinks[n].lower}}) {
            for (int c = 1; c <= 6; ++c) (*kconc[c])[i][j] = flag();
            kivolt[i][j] = count(0, 3);
            kvolt1[i][j] = -real();
            kvolt2[i][j] = real();
        }
    }
    i_IntegrateMonteCarlo = count(0, 2);   // the adaptive method resets the run settings
    // ul_length runs from 100000 to 999999, inside the range the replacement test reads unchanged.
    numpasses = count(1, 50); ul_length = count(100000, 900000);
    // openstate runs from 1 to 20 and i_startstate from 0 to 20; the tests count an open state of
    // 21 as damage.
    i_runinterval = count(0, 9); ul_numevents = count(1, 999); openstate = count(1, 20); i_startstate = count(0, 21);
    i_reseedsimulation = flag(); MULTIPLESUBUNITS = 0;   // 1 makes the model set-up reset the run settings
    i_pApS = count(0, 4); i_showalltraces = flag();
    i_autoanalyze = flag(); AUTOSAVE = flag(); AUTOSAVEFILETYPE = flag();
    f_integrationsteps = real() * 1e-3f; f_integrationsteps_RK5 = real() * 1e-4f; temperature = real();
    // anfractolerance is tiny; the waveform settings are 0 or 1.
    anfractolerance = tiny(); WAVEFORMALIGN = flag(); wave_ModelInterface = flag(); WAVE_FIXED = flag();
    // FitLimXFold starts at 2.1, above the 2 that the replacement test shows put in for 1.5.
    WAVE_FITLIMITS = flag(); WAVE_AUTOFITPARMS = flag(); AUTOGENFITLIMS = flag(); FitLimXFold = 2.0f + real();
    wave_numpeaksearchpts = count(500, 900); wave_numiterations = count(10, 900); wave_numrestarts = count(1, 9);
    wave_numpeakavepts = count(1, 9); wave_numdualfitpts = count(0, 9); f_wave_stepsize = 0.5f + real();
    CALCEQUILPROB = flag(); WAVEEQUILPROB = flag(); AUTOFILTER = char(flag()); Fc_cutoff = real();
    AUTONOISE = flag(); f_STD = real(); VARIABLEAMPLITUDE = flag(); f_ampstd = real();
    // adinterval stays above zero, since a zero interval is damage in the tests; i_valence runs
    // from -2 to 2.
    adinterval = real() * 0.001f; f_voltage = -real() * 10.0f; f_voltage_rev = real(); i_valence = count(-2, 5);
    STIM_MODE = count(1, 3);   // 4 asks for a stimulus file
    // Step and exponential amplitudes are tiny floats, some of them negative, which the writer
    // prints in exponent form.
    AutoStepAmplitude = float(tiny()); AutoStepStart = real(); AutoStepStop = real();
    ManualStepAmplitude = -float(tiny()); STEPRAMP = flag(); ManualStepStart = real(); StepTauRise = real();
    ManualStepStop = real(); StepTauDecay = real(); ExpStart = real(); ExpAmplitude1 = float(tiny());
    ExpAmplitude2 = real(); ExpTau1 = real(); ExpTau2 = real(); ExpTauRise = real(); ExpOffset = float(tiny());
    exponential_rise = flag(); num_exponentials = count(1, 2); LPFilterCutoff = real(); LPBW_pole = count(0, 9);
    train_step_exp = flag(); train_steps = count(0, 99); train_rise = flag(); train_start = real();
    train_interval = real(); autofilter = flag(); autodrugvolt = flag(); LOGLIN = flag();
    numpeaksearchpts = count(500, 900); numpeakavepts = count(1, 9); AUTOSAVEMEASURES = flag();
    VERIFYMEASURES = flag(); OVERLAP = flag(); RESCALE = flag(); LOCKCURSORS = flag(); AUTORSCM = flag();
    numbaselinepts = count(1, 99); baselinepos = real(); analysispos = real(); latencypos = real();
    // Fractions lie from about 0.001 to 0.124; the replacement test shows a latencyfrac of 1.5
    // being replaced while 1 is kept.
    fracrisestart = real() / 100.0f; latencyfrac = real() / 100.0f; fracriseend = real() / 100.0f;
    expmodel = count(0, 4); parse = count(1, 50); numfitpts = count(1, 999); numiterations = count(1, 999);
    // sc_tolerance is never zero, because a zero is replaced by fractolerance.
    numrestarts = count(0, 9); fractolerance = tiny(); sc_tolerance = float(tiny()); numdualfitpts = count(0, 99);
    startfitpts = count(0, 99);
    // The limit tables in the dump's order.
    double (*const tables[])[2] = {hiloparameter, wave_hiloparameter, sc_hiloparameter, an_hiloparameter,
                                   var1_hiloparameter, varsub_hiloparameter, spec_hiloparameter};
    for (int v = 1; v <= 72; ++v) {
        for (auto* t : tables) {
            // Each low bound is slightly negative and each high bound large, so low stays below
            // high in every table.
            t[v][0] = -tiny();
            t[v][1] = real() * 1e6 + tiny();
        }
        fixedvar[v] = flag();
        wave_fixedvar[v] = flag();
        fvparameters[v] = tiny() * 1e5;
        wave_fvparameters[v] = real() + tiny();
    }
    FITLIMITS = flag(); AUTOFITPARMS = flag(); FIXED = flag();
    f_stepsize = real(); AUTOFILTER_ONOFF = flag(); wave_parse = count(1, 999); WAVEALIGNCHOICE = 1;   // 0 gives every slot the windows of the slot shown
   
    f_autofilter = real();
    // Window values for all 15 slots; only slots 1 to 5 survive the older window block.
    for (int slot = 1; slot <= 15; ++slot) {
        f_wavefitbaselinepos[slot] = real(); f_wavefitalignpos[slot] = real();
        f_wavefitconcbaselinepos[slot] = real(); f_wavefitconcalignpos[slot] = real();
        i_wavefitnumbaselinepts[slot] = count(1, 99); i_wavefitnumalignpts[slot] = count(1, 99);
        i_wavefitnumfitpts[slot] = count(1, 999999);
    }
    for (int i = 1; i <= 20; ++i)
        for (int j = 1; j <= 20; ++j) {
            // Some cells stay zero, chosen by (i+j+seed)%3: for seed 2, Tk[1][3] is 0 while
            // Tk[1][2] is positive.
            Tk[i][j] = (i + j + seed) % 3 == 0 ? 0.0f : real() * 1e5f;
            for (int c = 1; c <= 6; ++c) (*Tkc[c])[i][j] = flag();
            Tkvi[i][j] = count(0, 3);
            Tkv1[i][j] = -real();
            Tkv2[i][j] = float(tiny());
        }
    // The state fields of a constraint run from 0 to 20 and its last field from 0 to 3.
    for (int n = 1; n <= 60; ++n) {
        iconstraints[n][0] = flag();
        for (int f = 1; f <= 4; ++f) iconstraints[n][f] = count(0, 21);
        iconstraints[n][5] = count(0, 4);
        fconstraints[n] = real();
    }
    // A flag, then ten states from 0 to 20.
    for (int n = 1; n <= 40; ++n) {
        iloopconstraints[n][0] = flag();
        for (int f = 1; f <= 10; ++f) iloopconstraints[n][f] = count(0, 21);
    }
    // Every sweep cell gets a tiny float.
    for (auto& sweep : fst)
        for (float& v : sweep) v = float(tiny());
    // The single leading blank is kept by the reader as part of the description.
    std::snprintf(cfgdescription, sizeof cfgdescription, " two leading blanks%d, kept", seed);
    // Derived values as the reader leaves them.
    for (int s = 1; s <= 20; ++s) iSonoff[s] = *stateSwitch[s];
    // Derived from ul_length, as the reader sets it.
    i_analysislength = ul_length;
    // A column is marked when any row has a positive rate into it.
    for (int i = 1; i <= 20; ++i) {
        TkiSonoff[i] = 0;
        for (int j = 1; j <= 20; ++j) TkiSonoff[i] |= Tk[j][i] > 0.0f;
    }
    // Version 4 is the one set by a "4NV" file.
    version = 4;
}

// Index of the first differing entry, for a readable failure.
void expectSameState(const std::vector<std::string>& expected, const std::vector<std::string>& actual) {
    // Stops at once on differing sizes; otherwise reports up to ten differing entries with both
    // texts.
    ASSERT_EQ(expected.size(), actual.size());
    int reported = 0;
    for (std::size_t i = 0; i < expected.size() && reported < 10; ++i)
        if (expected[i] != actual[i]) {
            ADD_FAILURE() << "expected " << expected[i] << ", got " << actual[i];
            ++reported;
        }
}

// The newest-layout text of the current globals; a formatting failure is recorded with the
// writer's message.
std::string formatted() {
    std::string text, error;
    EXPECT_TRUE(paramfile::formatParameterFile(text, error)) << error;
    return text;
}

// Line ends are removed; a trailing one adds no empty line, and a '\r' stays in its line.
std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// Each line is followed by '\n', the last one too.
std::string joinLines(const std::vector<std::string>& lines) {
    std::string text;
    for (const auto& line : lines) text += line + "\n";
    return text;
}

// Index of a section's header line in a newest-layout file.
std::size_t headerIndex(const std::vector<std::string>& lines, const std::string& header) {
    // Matches whole lines exactly. On a miss the failure is recorded and 0, the tag line, is
    // returned.
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (lines[i] == header) return i;
    ADD_FAILURE() << "no header " << header;
    return 0;
}

// In file order: the section with index k follows the header with index k-1.
const char* const HEADERS[26] = {
    "[State1-20: onoff]",
    "[Drug dependence labels]",
    "[K1-31on]",
    "[Kon concentration/voltage dependent]",
    "[Kon steepness of voltage dependence]",
    "[Kon activation range for voltage dependence]",
    "[K1-31off]",
    "[Koff concentration/voltage dependent]",
    "[Koff steepness of voltage dependence]",
    "[Koff activation range for voltage dependence]",
    "[QMatrixMonteCarlo,#passes,#pts,#start,#channels,openstate,startstate,pApS,mVmM]",
    "[extra storage space]",
    "[adinterval,conductance,voltage,vrev,valence,kzero]",
    "[Stimulus: Mode,AutoStep,ManualStep,Exp,Fc,pole,autofilt]",
    "[Analysis: pksrch,pkave,basepts,basepos,startpos,risebeg,riseend]",
    "[Analysis: expmodel,parse,numfitpts,numiter,numrestarts,tol,dual,startpts]",
    "[Analysis: Fit limits hi,lo for vertex 1-72]",
    "[Analysis: Fixed fit params for vertex 1-72]",
    "[Analysis: Seeds for vertex 1-72, fitlims,autoseed,fixfree]",
    "[FitWaveforms: start, stop positions for fit]",
    "[Rate constants for transitions between all states]",
    "[Constraints for rate constants for transitions]",
    "[Loop Constraints for rate constants for transitions]",
    "[Multi-stimulus file voltage / concentration parameters]",
    "20 [TState1-20: labels]",
    "[State1-20: labels]",
};
// The line counts after each header. They sum to 1271; with 26 headers and the tag line they give
// 1298.
const int SECTION_LINES[26] = {20, 6, 31, 31, 31, 31, 31, 31, 31, 31, 12, 20, 5,
                               20, 7, 8, 144, 72, 75, 45, 400, 60, 40, 49, 20, 20};

// ---------------------------------------------------------------- fixture

// The program started headless in a folder of its own (no "config.mod"; the
// two offers of another file are cancelled).
class ParameterFileTest : public ::testing::Test {
protected:
    // The two interface files are copied so that start-up can load its panels from the temporary
    // folder, which becomes the program directory. With no config.mod there, start-up makes its
    // two file offers, cancelled because no answers are queued, and their popups are cleared so
    // each test starts with none.
    void SetUp() override {
        for (const char* name : {"model.uir", "KEMODEL.UIR"})
            fs::copy_file(fs::path(IVALE_RUNTIME_DIR) / name, folder.dir() / name);
        ui::setProgramDirectory(folder.dir().string());
        uit::resetPanels();
        uit::clearAnswers();
        uit::clearPopups();
        ASSERT_EQ(start(), 0);
        uit::clearPopups();
    }
    // Panels are reset and the program directory points back to the runtime folder before the next
    // test.
    void TearDown() override {
        uit::resetPanels();
        ui::setProgramDirectory(IVALE_RUNTIME_DIR);
    }
    // argv holds one writable name followed by the null pointer that ends an argv list.
    static int start() {
        static char name[] = "Ivale";
        char* argv[] = {name, nullptr};
        return startup(1, argv);
    }
    // Reads `path` through read_parameters.
    static void read(const std::string& path) {
        ASSERT_TRUE(copyToBuffer(cfgfilename, path));
        read_parameters();
    }
    // True when any popup is the refusal message: titled "! File error", naming a file that was
    // not read and saying the state is unchanged.
    static bool refusedWithMessage() {
        for (const auto& p : uit::popups())
            if (p.title == "! File error" && p.text.find(" was not read: ") != std::string::npos &&
                p.text.find("unchanged") != std::string::npos)
                return true;
        return false;
    }
    // Holds every file a test writes, and serves as the program directory during the test.
    TempFolder folder;
};

// ---------------------------------------------------------------- round trip

TEST_F(ParameterFileTest, AFullStateWrittenAndReadBackIsTheSameToTheLastDigit) {
    // The file is written from seed 1's state. Every global is then changed by seed 2 and version
    // is set to 1, so only a complete read restores the dump, version included.
    fillState(1);
    const auto saved = stateDump();
    const std::string text = formatted();
    const std::string path = folder.writeText("full.mod", text);

    fillState(2);   // every field different now
    version = 1;
    read(path);
    // The text after << is built only on failure, so front() is called only when a popup exists.
    EXPECT_TRUE(uit::popups().empty()) << ivale::testing::popupTexts().front();
    expectSameState(saved, stateDump());
    EXPECT_EQ(MDL_FILE, 0);

    // The panels show what was read: saving through them gives the same file.
    ASSERT_TRUE(copyToBuffer(cfgfilename, folder.path("again.mod")));
    write_parameters();
    EXPECT_TRUE(uit::popups().empty());
    EXPECT_EQ(readText(folder.path("again.mod")), text);
    double sweepCell = 0.0;
    // One cell of the sweep table is compared with fst[5][2] as a float, since the cell is read as
    // a double.
    ui::getTableCellVal(panelHandleStim, STIM_SWEEPTABLE, ui::Cell{3, 7}, sweepCell);
    EXPECT_EQ(float(sweepCell), fst[5][2]);
}

// Every '\n' becomes "\r\n"; the state must still match, and no label may keep a '\r'.
TEST_F(ParameterFileTest, WindowsLineEndsReadAsTheSameState) {
    fillState(3);
    const auto saved = stateDump();
    std::string crlf;
    for (char c : formatted()) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    const std::string path = folder.writeText("windows.mod", crlf);
    fillState(4);
    read(path);
    EXPECT_TRUE(uit::popups().empty());
    expectSameState(saved, stateDump());
    EXPECT_EQ(std::string(stateLabel[1]).find('\r'), std::string::npos);
}

// ---------------------------------------------------------------- the writer's file

TEST_F(ParameterFileTest, TheNewestLayoutHas1298LinesWithItsSectionHeaders) {
    // Seed 5 with edits for the special cases checked below: an empty description, a drug name
    // carrying its own line end, an empty drug name, a negative rate and two exponentials.
    fillState(5);
    cfgdescription[0] = '\0';
    std::snprintf(c_drug2, DRUG_NAME_SIZE, "Glycine\n");
    c_drug3[0] = '\0';
    K2on = -12.5;
    num_exponentials = 2;
    const auto lines = splitLines(formatted());
    ASSERT_EQ(lines.size(), 1298u);
    EXPECT_EQ(lines[0], "4NV ");
    // Walks the headers by count: the first sits on the line after the tag, the second 1+1+20 = 22
    // lines in, and so on, so a missing or extra line in any section shows at the next header.
    std::size_t at = 1;
    for (int s = 0; s < 26; ++s) {
        EXPECT_EQ(lines[at], HEADERS[s]) << "section " << s + 1;
        at += 1 + SECTION_LINES[s];
    }
    const std::size_t drugs = headerIndex(lines, HEADERS[1]);
    EXPECT_EQ(lines[drugs + 2], "Glycine");   // one line end, not two
    EXPECT_EQ(lines[drugs + 3], "");          // an empty name keeps its line
    const std::size_t on = headerIndex(lines, HEADERS[2]);
    EXPECT_EQ(lines[on + 2], "-12.500000");
    const std::size_t sim = headerIndex(lines, HEADERS[10]);
    // The ninth line after the simulation header holds i_pApS followed by a blank; the tenth holds
    // 0.
    EXPECT_EQ(lines[sim + 9], std::to_string(i_pApS) + " ");
    EXPECT_EQ(lines[sim + 10], "0");
    const std::size_t extra = headerIndex(lines, HEADERS[11]);
    // The eighth to twentieth lines of the extra section are each written as 1.
    for (int r = 8; r <= 20; ++r) EXPECT_EQ(lines[extra + r], "1");
    const std::size_t stim = headerIndex(lines, HEADERS[13]);
    EXPECT_EQ(lines[stim + 16], "2");
    const std::size_t wave = headerIndex(lines, HEADERS[19]);
    // The sixth line of the window section holds the 15 concentration baselines; each must read
    // back equal as a float.
    std::istringstream concBaselines(lines[wave + 6]);
    for (int slot = 1; slot <= 15; ++slot) {
        std::string number;
        concBaselines >> number;
        EXPECT_EQ(std::strtof(number.c_str(), nullptr), f_wavefitconcbaselinepos[slot]) << slot;
    }
    // The 11th to 30th and 31st to 45th lines of the window section hold fixed text, 1.000000 and
    // 1, whatever the state.
    for (int r = 11; r <= 30; ++r) EXPECT_EQ(lines[wave + r], "1.000000");
    for (int r = 31; r <= 45; ++r) EXPECT_EQ(lines[wave + r], "1");
    // The first constraint line ends with a blank.
    EXPECT_EQ(lines[headerIndex(lines, HEADERS[21]) + 1].back(), ' ');
}

// A value six decimals would lose is written so that it reads back exactly.
TEST_F(ParameterFileTest, SmallValuesAreNotWrittenAsZero) {
    // Three tiny values, each written in its own form: an on-rate as "4e-07", a sweep cell
    // beginning "1e-07", and a stimulus amplitude as "1.000000e-07".
    fillState(6);
    K1on = 4e-7;
    fst[0][0] = 1e-7f;
    AutoStepAmplitude = 1e-7f;
    const auto lines = splitLines(formatted());
    EXPECT_EQ(lines[headerIndex(lines, HEADERS[2]) + 1], "4e-07");
    EXPECT_EQ(lines[headerIndex(lines, HEADERS[23]) + 1].substr(0, 5), "1e-07");
    EXPECT_EQ(lines[headerIndex(lines, HEADERS[13]) + 2], "1.000000e-07");
}

TEST_F(ParameterFileTest, SavingUpdatesThePanelAndTheAnalysisSettings) {
    fillState(7);
    SetModValues();
    // The description box holds two lines; the tag line joins them with one blank and drops the
    // last line end.
    ui::resetTextBox(panelHandle, MAIN_CFGDESCRIPTION, "first line\nsecond line\n");
    numpeaksearchpts = 20;
    i_pApS = 2;
    i_analysisunits = 0;
    SetAnValues();   // the writer reads the analysis settings back from their panel
    const std::string path = folder.path("saved.mod");
    ASSERT_TRUE(copyToBuffer(cfgfilename, path));
    write_parameters();
    // After saving, the file holds the 20 put into the panel, yet numpeaksearchpts reads 500,
    // i_analysisunits follows i_pApS, the title names the file, and no entry with ".tmp" in its
    // name remains.
    ASSERT_TRUE(uit::popups().empty());
    const auto lines = splitLines(readText(path));
    EXPECT_EQ(lines[0], "4NV first line second line");
    EXPECT_EQ(lines[headerIndex(lines, HEADERS[14]) + 1], "20");
    EXPECT_EQ(numpeaksearchpts, 500);
    EXPECT_EQ(i_analysisunits, i_pApS);
    std::string title;
    ui::getPanelAttribute(panelHandle, ui::ATTR_TITLE, title);
    EXPECT_EQ(title, "Ionvale (Right Click on any item for Help) Config filename: " + path);
    for (const auto& entry : fs::directory_iterator(folder.dir()))
        EXPECT_EQ(entry.path().string().find(".tmp"), std::string::npos) << "temporary file left";
}

// ---------------------------------------------------------------- writer failures

TEST_F(ParameterFileTest, AReadOnlyOrUncreatableFileIsReportedAndLeftAlone) {
    // The locked file has only read permissions.
    const std::string path = folder.writeText("locked.mod", "old contents\n");
    fs::permissions(path, fs::perms::owner_read | fs::perms::group_read);
    // A read-only file, and a path whose folder does not exist. Each write must give exactly one
    // popup, titled "!", with the fixed sentence followed by the path and the reason.
    const std::pair<std::string, std::string> cases[] = {
        {path, "is a read-only file"},
        {folder.path("no/such/folder/x.mod"), "the folder " + folder.path("no/such/folder") + " is not there"}};
    for (const auto& [target, reason] : cases) {
        SCOPED_TRACE(target);
        uit::clearPopups();
        ASSERT_TRUE(copyToBuffer(cfgfilename, target));
        write_parameters();
        ASSERT_EQ(uit::popups().size(), 1u);
        EXPECT_EQ(uit::popups()[0].title, "!");
        EXPECT_EQ(uit::popups()[0].text,
                  "Either file cannot be created (e.g. no space on disk) or cannot overwrite Read-only file.\n" +
                      target + ": " + reason);
    }
    // The read-only file keeps its old text.
    EXPECT_EQ(readText(path), "old contents\n");
}

// A write that fails half way (here the file-size limit) keeps the old file
// whole, leaves no temporary file and says the file was not saved.
TEST_F(ParameterFileTest, AFailedWriteKeepsTheOldFile) {
    // The old file is the target; seed 8's state is put into the panels before writing.
    const std::string path = folder.writeText("kept.mod", "old contents\n");
    ASSERT_TRUE(copyToBuffer(cfgfilename, path));
    fillState(8);
    SetModValues();
    // The file-size limit drops to 4096 bytes, below the size of a full file. SIGXFSZ is ignored,
    // so going past the limit fails the write with an error instead of ending the process.
    rlimit old{};
    ::getrlimit(RLIMIT_FSIZE, &old);
    auto previous = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = old;
    small.rlim_cur = 4096;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    write_parameters();
    ::setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, previous);

    EXPECT_EQ(readText(path), "old contents\n");
    ASSERT_EQ(uit::popups().size(), 1u);
    EXPECT_EQ(uit::popups()[0].title, "!");
    EXPECT_NE(uit::popups()[0].text.find("was not saved"), std::string::npos);
    int files = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(folder.dir())) ++files;
    // Only model.uir, KEMODEL.UIR and kept.mod may remain.
    EXPECT_EQ(files, 3) << "the two resource files and the old file only";
}

// ---------------------------------------------------------------- older layouts

// Makes an older layout from a newest-layout text, as the older versions laid
// their files out: grid names after the tag line, 36 fit rows ("MOD"), the
// window block of one value per line for slots 1 to 5 ("MOD", "2NV"), and no
// names block at the end.
std::string olderLayout(const std::string& newest, const std::string& tag) {
    auto lines = splitLines(newest);
    const std::size_t names = headerIndex(lines, HEADERS[24]);
    std::vector<std::string> grid(lines.begin() + long(names) + 22, lines.begin() + long(names) + 42);
    lines.resize(names);   // no names block
    const bool oldWindows = tag != "3NV";
    if (oldWindows) {
        const std::size_t wave = headerIndex(lines, HEADERS[19]);
        std::vector<std::string> single;
        for (int r = 4; r <= 10; ++r) {
            std::istringstream values(lines[wave + r]);
            std::string v;
            for (int slot = 1; slot <= 5 && values >> v; ++slot) single.push_back(v);
        }
        lines.erase(lines.begin() + long(wave) + 4, lines.begin() + long(wave) + 46);
        lines.insert(lines.begin() + long(wave) + 4, single.begin(), single.end());
    }
    if (tag == "MOD") {
        const std::size_t limits = headerIndex(lines, HEADERS[16]);
        lines.erase(lines.begin() + long(limits) + 73, lines.begin() + long(limits) + 145);
        const std::size_t fixed = headerIndex(lines, HEADERS[17]);
        lines.erase(lines.begin() + long(fixed) + 37, lines.begin() + long(fixed) + 73);
        const std::size_t seeds = headerIndex(lines, HEADERS[18]);
        lines.erase(lines.begin() + long(seeds) + 37, lines.begin() + long(seeds) + 73);
    }
    lines[0] = tag + " an older model";
    lines.insert(lines.begin() + 1, "[State names]");
    lines.insert(lines.begin() + 2, grid.begin(), grid.end());
    return joinLines(lines);
}

TEST_F(ParameterFileTest, OlderLayoutsReadWhatTheyHoldAndLeaveTheRest) {
    // Each case gives the tag, the version a read should set, and how many fit rows and window
    // slots its layout holds.
    struct Case {
        const char* tag;
        int version;
        int fitRows;
        int windowSlots;
    };
    for (const Case c : {Case{"MOD", 1, 36, 5}, Case{"2NV", 2, 72, 5}, Case{"3NV", 3, 72, 15}}) {
        SCOPED_TRACE(c.tag);
        // The older file is made from seed 10's state and read over seed 11's, so every entry
        // shows whether it came from the file (fileState) or kept its value (before).
        fillState(10);
        const auto fileState = stateDump();
        const std::string path = folder.writeText(std::string(c.tag) + ".mod", olderLayout(formatted(), c.tag));
        fillState(11);
        const auto before = stateDump();
        uit::clearPopups();
        read(path);
        ASSERT_TRUE(uit::popups().empty()) << ivale::testing::popupTexts().front();
        const auto after = stateDump();
        EXPECT_EQ(version, c.version);
        EXPECT_STREQ(cfgdescription, "an older model");
        // Everything the older file holds came from it; what it does not hold
        // (fit rows past its count, window slots past 5, the table's state
        // names) kept the value it had.
        auto fromFile = [&](const std::string& entry) {
            // has tests for a prefix: "fixedvar[" does not match "wave_fixedvar[", because the
            // stem must start the entry.
            auto has = [&entry](const char* stem) { return entry.rfind(stem, 0) == 0; };
            if (has("tableStateLabel")) return false;
            for (const char* stem : {"limits[", "fixedvar[", "wave_fixedvar[", "fvparameters[", "wave_fvparameters["}) {
                if (!has(stem)) continue;
                // The first index is parsed up to the ']': "limits[305][1]" gives 305, which is
                // vertex 5. Plain vertex keys pass through % 100 unchanged, since they are at most
                // 72.
                const int v = std::stoi(entry.substr(entry.find('[') + 1)) % 100;
                return v <= c.fitRows;
            }
            for (const char* stem : {"f_wavefit", "i_wavefit"}) {
                if (!has(stem)) continue;
                // Window entries are per slot; slots past the layout's count are not in the file.
                return std::stoi(entry.substr(entry.find('[') + 1)) <= c.windowSlots;
            }
            return true;
        };
        // cfgdescription and version are checked above, so they are skipped here.
        for (std::size_t i = 0; i < after.size(); ++i)
            if (after[i].rfind("cfgdescription=", 0) != 0 && after[i].rfind("version=", 0) != 0) {
                EXPECT_EQ(after[i], fromFile(after[i]) ? fileState[i] : before[i]);
            }
    }
}

// ---------------------------------------------------------------- tags and replacements

TEST_F(ParameterFileTest, TagsAndDescriptions) {
    struct Case {
        const char* firstLine;
        int version;            // 0: refused
        const char* description;
    };
    // Each first line is put before the rest of a newest or MOD body. Blank lines and leading
    // white space before the tag are passed over, while lower-case, unknown or extended 2NV and
    // 3NV tags are refused.
    const Case cases[] = {
        {"4NV plain", 4, "plain"},
        {"4NVX text", 4, "text"},
        {"MODEL text", 1, "L text"},
        {"\n\n   \t4NV after blank lines", 4, "after blank lines"},
        {"4NV  two blanks", 4, " two blanks"},
        {"2NVX", 0, ""},
        {"3NVX", 0, ""},
        {"5NV new", 0, ""},
        {"mod lower case", 0, ""},
    };
    fillState(12);
    // MOD needs its own body because its layout differs; all other cases use the newest one.
    const std::string newest = formatted(), mod = olderLayout(newest, "MOD");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.firstLine);
        const std::string& body = c.version == 1 ? mod : newest;
        // body.find('\n') keeps everything from the first line end on, so only the tag line
        // changes.
        const std::string text = c.firstLine + body.substr(body.find('\n'));
        const std::string path = folder.writeText("tag.mod", text);
        // No tag sets 9, so a refused read shows by leaving version alone.
        version = 9;
        uit::clearPopups();
        read(path);
        if (c.version == 0) {
            EXPECT_TRUE(refusedWithMessage());
            EXPECT_EQ(version, 9);
        } else {
            EXPECT_TRUE(uit::popups().empty());
            EXPECT_EQ(version, c.version);
            EXPECT_STREQ(cfgdescription, c.description);
        }
    }
}

// One line of a newest-layout file changed, and what the reader makes of it.
struct Replacement {
    const char* what;
    int section;      // 1..26
    int line;         // line within the section, from 1
    const char* text;
    // Checked after the read; true when the reader left the expected values.
    std::function<bool()> holds;
};

TEST_F(ParameterFileTest, OutOfRangeValuesAreReplacedAsBefore) {
    // Out-of-range values the reader replaces rather than refuses. For example, a record length of
    // 2000001 becomes MAXDATAPTS; wave_parse 0 becomes 1 and 5000 becomes 1000; a switch of 2 or
    // -1 becomes 1; Fc_cutoff -1 becomes 5 with both noise values 0; a missing RK5 precision
    // becomes the step size / 100 (5e-3 gives 5e-5); a lone "7.9" in an int reads as 7.
    const Replacement cases[] = {
        {"record length 10240", 11, 3, "10240", [] { return ul_length == 10240 && i_analysislength == 10240; }},
        {"record length 1", 11, 3, "1", [] { return ul_length == 1 && i_analysislength == 1; }},
        {"record length 2000000", 11, 3, "2000000", [] { return ul_length == 2000000; }},
        {"record length at the trace capacity", 11, 3, "2000001", [] { return ul_length == MAXDATAPTS; }},
        {"wave_parse 0", 20, 3, "0 0 0 10.0", [] { return wave_parse == 1; }},
        {"wave_parse 5000", 20, 3, "0 5000 0 10.0", [] { return wave_parse == 1000; }},
        {"wave_parse 2", 20, 3, "0 2 0 10.0", [] { return wave_parse == 2; }},
        {"f_autofilter 0", 20, 3, "0 2 0 0", [] { return f_autofilter == 10.0f; }},
        {"f_autofilter 20", 20, 3, "0 2 0 20", [] { return f_autofilter == 20.0f; }},
        {"switch 2", 1, 4, "2 0 1.0 0.0", [] { return iS4onoff == 1 && iSonoff[4] == 1; }},
        {"switch -1", 1, 4, "-1 0 1.0 0.0", [] { return iS4onoff == 1; }},
        {"AUTOSAVE 2", 11, 12, "0 2 1", [] { return AUTOSAVE == 0 && AUTOSAVEFILETYPE == 1; }},
        {"train_step_exp 5", 14, 18, "0 5 3 1 1.0 2.0", [] { return train_step_exp == 1 && train_steps == 3; }},
        {"negative grid rate", 3, 2, "-12.5", [] { return K2on == 12.5; }},
        {"Fc_cutoff 0", 12, 7, "0 0 0 0 0 0", [] { return Fc_cutoff == 0.0f; }},
        {"Fc_cutoff 50", 12, 7, "0 50 0 0 0 0", [] { return Fc_cutoff == 50.0f; }},
        {"Fc_cutoff -1", 12, 7, "0 -1 0 -2 0 -3", [] { return Fc_cutoff == 5.0f && f_STD == 0.0f && f_ampstd == 0.0f; }},
        {"latencyfrac 1", 15, 6, "0.1 1", [] { return latencyfrac == 1.0f; }},
        {"latencyfrac 1.5", 15, 6, "0.1 1.5", [] { return latencyfrac == 0.1f; }},
        {"FitLimXFold 2", 12, 4, "1 1 1 1 0 0 2", [] { return FitLimXFold == 2.0f; }},
        {"FitLimXFold 1.5", 12, 4, "1 1 1 1 0 0 1.5", [] { return FitLimXFold == 2.0f; }},
        {"RK5 precision 1e-9", 12, 1, "5e-3 1e-9", [] { return f_integrationsteps_RK5 == 1e-5f; }},
        {"RK5 precision missing", 12, 1, "5e-3", [] { return f_integrationsteps_RK5 == 5e-5f && f_integrationsteps == 5e-3f; }},
        {"autodrugvolt missing", 14, 19, "1", [] { return autofilter == 1 && autodrugvolt == 0; }},
        {"subunits missing", 11, 8, "1", [] { return i_reseedsimulation == 1 && MULTIPLESUBUNITS == 0; }},
        {"analysis flags missing", 15, 2, "7", [] { return numpeakavepts == 7 && AUTOSAVEMEASURES == 0 && VERIFYMEASURES == 0; }},
        {"sc_tolerance 0", 16, 6, "0.00025 0", [] { return fractolerance == 0.00025 && sc_tolerance == 0.00025f; }},
        {"single conductance missing", 13, 2, "", [] { return conductance[0] == 0.0f; }},
        {"fractional int alone", 11, 2, "7.9", [] { return numpasses == 7; }},
        {"table cell numbers ignored", 21, 2, "9 9 3.5 0 0 0 0 0 0 0 0 0", [] { return Tk[1][2] == 3.5f && Tk[9][9] != 3.5f; }},
        {"negative table rate kept", 21, 3, "1 3 -2.5 0 0 0 0 0 0 0 0 0", [] { return Tk[1][3] == -2.5f; }},
        {"text after the numbers", 11, 1, "2 method", [] { return i_IntegrateMonteCarlo == 2; }},
        {"a plus sign", 11, 2, "+4", [] { return numpasses == 4; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fillState(13);
        auto lines = splitLines(formatted());
        lines[headerIndex(lines, HEADERS[c.section - 1]) + std::size_t(c.line)] = c.text;
        const std::string path = folder.writeText("range.mod", joinLines(lines));
        // The file is read over seed 14's state, so each predicate sees values the file set.
        fillState(14);
        uit::clearPopups();
        read(path);
        EXPECT_TRUE(uit::popups().empty()) << ivale::testing::popupTexts().front();
        EXPECT_TRUE(c.holds());
    }
}

// Three extra lines put just before the table-names header are passed over, and the rest reads as
// written.
TEST_F(ParameterFileTest, LinesBeforeTheNamesMarkerArePassedOver) {
    fillState(15);
    const auto saved = stateDump();
    auto lines = splitLines(formatted());
    const std::size_t marker = headerIndex(lines, HEADERS[24]);
    lines.insert(lines.begin() + long(marker), {"[spare]", "", "1 2 3"});
    const std::string path = folder.writeText("extra.mod", joinLines(lines));
    fillState(16);
    read(path);
    EXPECT_TRUE(uit::popups().empty());
    expectSameState(saved, stateDump());
}

// ---------------------------------------------------------------- bad input

TEST_F(ParameterFileTest, BadFilesAreRefusedWithAMessageAndChangeNothing) {
    fillState(17);
    const std::string good = formatted();
    const auto goodLines = splitLines(good);
    // Copies the good text with one line of one section replaced.
    auto withLine = [&goodLines](int section, int line, const std::string& text) {
        auto lines = goodLines;
        lines[headerIndex(lines, HEADERS[section - 1]) + std::size_t(line)] = text;
        return joinLines(lines);
    };
    struct Case {
        std::string what;
        std::string text;
    };
    // Files that are no parameter file, or that end early (a damaged item
    // alone does not refuse a file: see the next test).
    std::vector<Case> cases = {
        {"empty file", ""},
        {"blank lines only", "\n  \n\t\n"},
        {"unknown tag", "ABF binary\n" + good.substr(good.find('\n') + 1)},
        {"line far too long", withLine(11, 1, std::string(70000, '1'))},
        {"names marker missing", joinLines({goodLines.begin(), goodLines.begin() + long(headerIndex(goodLines, HEADERS[24]))})},
    };
    // Cut in the middle of every section, and right after its header.
    for (int s = 0; s < 26; ++s) {
        // Each section gets two cuts, one keeping its header as the last line and one keeping half
        // its lines: section 1's header at index 1 gives keeps of 2 and 12.
        const std::size_t header = headerIndex(goodLines, HEADERS[s]);
        for (std::size_t keep : {header + 1, header + 1 + std::size_t(SECTION_LINES[s]) / 2}) {
            std::string text = joinLines({goodLines.begin(), goodLines.begin() + long(keep)});
            // Odd keeps also drop the final line end, so a file ending mid-line is covered.
            if (keep % 2) text.pop_back();   // some end without their last line end
            cases.push_back({std::string("cut in ") + HEADERS[s] + " at line " + std::to_string(keep), text});
        }
    }
    // Older layouts cut short too.
    for (const char* tag : {"MOD", "2NV", "3NV"}) {
        // Older files cut at two thirds of their size, and cut 60 characters after the start of
        // "[State names]", inside the state names.
        const std::string old = olderLayout(good, tag);
        cases.push_back({std::string(tag) + " cut", old.substr(0, old.size() * 2 / 3)});
        cases.push_back({std::string(tag) + " names cut", old.substr(0, old.find("[State names]") + 60)});
    }

    // The state to keep is seed 18's, also shown in the panels; the shown record length is saved
    // so the panels can be checked as well.
    fillState(18);
    const auto before = stateDump();
    SetModValues();
    double shownLength = 0.0;
    ui::getCtrlVal(panelHandle, MAIN_NUMPOINTS, shownLength);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = folder.writeText("bad.mod", c.text);
        uit::clearPopups();
        read(path);
        // Each refusal must give exactly one popup, with the dump and the shown record length
        // unchanged.
        EXPECT_TRUE(refusedWithMessage()) << (uit::popups().empty() ? "no popup" : uit::popups().back().text);
        EXPECT_EQ(uit::popups().size(), 1u);
        const auto after = stateDump();
        expectSameState(before, after);
        double length = 0.0;
        ui::getCtrlVal(panelHandle, MAIN_NUMPOINTS, length);
        EXPECT_EQ(length, shownLength) << "panels untouched";
    }
}

// A damaged item keeps the value it had (the items of its line before it are
// read; a value a range test refuses puts its whole line back), every other
// line is read, and one warning afterwards names each damaged line.
TEST_F(ParameterFileTest, ADamagedItemKeepsItsValueAndTheRestOfTheFileIsRead) {
    // The file comes from seed 17 and is read over seed 18, so each entry is either kept (before)
    // or read (fileState).
    fillState(17);
    const std::string good = formatted();
    const auto fileState = stateDump();
    const auto goodLines = splitLines(good);
    struct Case {
        const char* what;
        int section;   // 1..26
        int line;      // within the section, from 1
        int word;      // the item replaced by `text` (from 0); -1: the whole line
        std::string text;
        std::vector<std::string> kept;   // state entries (by name) that keep their values
    };
    // Each case names a line by section and line, an item by word, and the entries that keep their
    // value. Record length 2000002 here is damage, while the replacement test turns 2000001 into
    // MAXDATAPTS; the constraint and loop cases put back whole rows.
    const std::vector<Case> cases = {
        {"text for a rate", 3, 5, 0, "fast", {"Kon[5]="}},
        {"text in the middle of a line", 11, 12, 1, "yes", {"AUTOSAVE=", "AUTOSAVEFILETYPE="}},
        {"fraction in an int before more items", 11, 12, 0, ".5", {"AUTOSAVE=", "AUTOSAVEFILETYPE="}},
        {"infinite", 17, 3, 0, "inf", {"limits[2][1]", "limits[102][1]", "limits[202][1]", "limits[302][1]",
                                       "limits[402][1]", "limits[502][1]", "limits[602][1]"}},
        {"float too large", 1, 1, 2, "1e39", {"conductance[1]=", "f_initialconditions[1]="}},
        {"int too large", 11, 2, 0, "99999999999", {"numpasses="}},
        {"record length above the trace capacity", 11, 3, 0, "3000000", {"ul_length=", "i_analysislength="}},
        {"record length one above the trace capacity", 11, 3, 0, "2000002", {"ul_length=", "i_analysislength="}},
        {"record length 0", 11, 3, 0, "0", {"ul_length=", "i_analysislength="}},
        {"record length negative", 11, 3, 0, "-10240", {"ul_length=", "i_analysislength="}},
        {"sample interval zero", 13, 1, 0, "0.0", {"adinterval="}},
        {"open state 21", 11, 6, 0, "21", {"openstate="}},
        {"constraint state 21", 22, 4, -1, "1 21 2 3 4 2 1.0 ", {"iconstraints[4][", "fconstraints[4]="}},
        {"loop state -1", 23, 40, -1, "1 1 2 -1 0 0 0 0 0 1 2", {"iloopconstraints[40]["}},
    };
    // The line with one item damaged: ".5" is put after the item's own digits.
    auto damage = [](const std::string& line, int word, const std::string& text) {
        // A negative word replaces the whole line. Otherwise the line is split on white space, one
        // word replaced, and the words joined with single blanks, so a trailing blank is lost too.
        if (word < 0) return text;
        std::istringstream in(line);
        std::vector<std::string> words;
        for (std::string w; in >> w;) words.push_back(w);
        // ".5" is appended to the word, so an int "1" becomes "1.5".
        words.at(std::size_t(word)) = text == ".5" ? words[std::size_t(word)] + text : text;
        std::string out;
        for (const auto& w : words) out += (out.empty() ? "" : " ") + w;
        return out;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto lines = goodLines;
        const std::size_t at = headerIndex(lines, HEADERS[c.section - 1]) + std::size_t(c.line);
        lines[at] = damage(lines[at], c.word, c.text);
        const std::string path = folder.writeText("damaged.mod", joinLines(lines));
        fillState(18);
        const auto before = stateDump();
        uit::clearPopups();
        read(path);
        ASSERT_EQ(uit::popups().size(), 1u);
        EXPECT_EQ(uit::popups()[0].title, "! Warning");
        const std::string& text = uit::popups()[0].text;
        EXPECT_NE(text.find("one line is damaged"), std::string::npos) << text;
        // at counts from 0, so the 1-based line number in the warning is at+1.
        EXPECT_NE(text.find("\nline " + std::to_string(at + 1) + " ("), std::string::npos) << text;
        const auto after = stateDump();
        int keptEntries = 0;
        for (std::size_t i = 0; i < after.size(); ++i) {
            // An entry counts as kept when it starts with one of the case's stems.
            const bool kept = std::any_of(c.kept.begin(), c.kept.end(),
                                          [&](const std::string& stem) { return after[i].rfind(stem, 0) == 0; });
            keptEntries += kept;
            EXPECT_EQ(after[i], kept ? before[i] : fileState[i]);
        }
        // At least one entry must match a stem, so a mistyped stem cannot pass unnoticed.
        EXPECT_GT(keptEntries, 0);
    }
}

// Three overlong texts: label 3, drug 6 and the description. Each is cut to one character less
// than given (19, 31 and 299), and the warning counts three damaged lines.
TEST_F(ParameterFileTest, OverlongNamesAreCutToTheirSlotAndNamed) {
    fillState(17);
    auto lines = splitLines(formatted());
    // The third line after the state-labels header is stateLabel[3]; the sixth line after the drug
    // header is drugName[6].
    lines[headerIndex(lines, HEADERS[25]) + 3] = std::string(20, 'n');
    lines[headerIndex(lines, HEADERS[1]) + 6] = std::string(32, 'd');
    lines[0] = "4NV " + std::string(300, 'x');
    const std::string path = folder.writeText("names.mod", joinLines(lines));
    fillState(18);
    uit::clearPopups();
    read(path);
    ASSERT_EQ(uit::popups().size(), 1u);
    EXPECT_NE(uit::popups()[0].text.find("3 lines are damaged"), std::string::npos) << uit::popups()[0].text;
    EXPECT_EQ(std::string(stateLabel[3]), std::string(19, 'n'));
    EXPECT_EQ(std::string(drugName[6]), std::string(31, 'd'));
    EXPECT_EQ(std::string(cfgdescription), std::string(299, 'x'));
}

// fillState is deterministic, so filling with 19 again after writing seed 20's file restores the
// first state.
TEST_F(ParameterFileTest, AMissingFileOffersAnotherOneTwiceThenGivesUp) {
    fillState(19);
    const auto before = stateDump();
    fillState(20);
    const std::string other = folder.writeText("other.mod", formatted());
    const auto otherState = stateDump();
    fillState(19);

    // Both offers cancelled: nothing changes, no message.
    read(folder.path("missing.mod"));
    // With no answers queued, both offers are cancelled: two file dialogs and no other popup.
    int dialogs = 0;
    for (const auto& p : uit::popups()) dialogs += p.kind == uit::PopupKind::FileSelect;
    EXPECT_EQ(dialogs, 2);
    EXPECT_EQ(uit::popups().size(), 2u);
    expectSameState(before, stateDump());

    // A file chosen in the second offer is read.
    uit::clearPopups();
    // The first offer gets another missing file, so the second offer's choice, other.mod, is the
    // one read, and cfgfilename is set to it.
    uit::queueFile(folder.path("still-missing.mod"));
    uit::queueFile(other);
    read(folder.path("missing.mod"));
    EXPECT_EQ(fs::path(cfgfilename), fs::path(other));
    expectSameState(otherState, stateDump());
}

// ---------------------------------------------------------------- start-up

TEST_F(ParameterFileTest, StartUpReadsConfigModFromTheProgramFolder) {
    // config.mod in the program folder is read at start-up with no popup; the state, cfgfilename
    // and the panel's K5on value all show it.
    fillState(21);
    const std::string text = formatted();
    const auto saved = stateDump();
    folder.writeText("config.mod", text);
    uit::resetPanels();
    uit::clearPopups();
    ASSERT_EQ(start(), 0);
    EXPECT_TRUE(uit::popups().empty());
    expectSameState(saved, stateDump());
    EXPECT_EQ(fs::path(cfgfilename), folder.dir() / "config.mod");
    double shown = 0.0;
    ui::getCtrlVal(panelHandle, MAIN_K5ON, shown);
    EXPECT_EQ(shown, K5on);
}

// A named pipe called "config.mod" is not read (it would block start-up
// until something wrote into it): start-up goes on as without the file.
TEST_F(ParameterFileTest, StartUpWithAPipeNamedConfigModDoesNotWaitForIt) {
    // A baseline state from start-up without the file, taken before the pipe exists.
    uit::resetPanels();
    ASSERT_EQ(start(), 0);
    const auto withoutFile = stateDump();
    ASSERT_EQ(0, ::mkfifo((folder.dir() / "config.mod").c_str(), 0600));
    uit::resetPanels();
    uit::clearPopups();
    ::alarm(60);
    // Under SIGALRM's default action, the alarm ends a start-up that blocks on the pipe after 60
    // seconds instead of hanging the run; alarm(0) then cancels it.
    ASSERT_EQ(start(), 0);
    ::alarm(0);
    int dialogs = 0;
    for (const auto& p : uit::popups()) dialogs += p.kind == uit::PopupKind::FileSelect;
    // Start-up behaves as with no file: the two file offers appear and the state matches the
    // baseline.
    EXPECT_EQ(dialogs, 2);
    expectSameState(withoutFile, stateDump());
}

TEST_F(ParameterFileTest, StartUpWithABrokenConfigModStartsAsWithoutOne) {
    // Start-up without "config.mod" once more (what it leaves depends a little
    // on what came before it), then with a broken one: the same state.
    uit::resetPanels();
    ASSERT_EQ(start(), 0);
    const auto withoutFile = stateDump();
    std::string text = formatted();
    // Half of a full file, which the reader refuses; start-up must report it and end in the same
    // state as without a file.
    folder.writeText("config.mod", text.substr(0, text.size() / 2));
    uit::resetPanels();
    uit::clearPopups();
    ASSERT_EQ(start(), 0);
    EXPECT_TRUE(refusedWithMessage());
    expectSameState(withoutFile, stateDump());
}

}  // namespace
}  // namespace ivale
