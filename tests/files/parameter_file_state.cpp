// The state a parameter file carries, its fillings and the text helpers of
// the parameter-file tests.
#include "tests/files/parameter_file_state.h"

#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "analysis/analysis_state.h"
#include "analysis/fit_models.h"
#include "analysis/measures.h"
#include "analysis/simplex.h"
#include "shared/autosave_file.h"
#include "shared/parameter_commands.h"
#include "shared/files_state.h"
#include "fitlimits/fit_limit_tables.h"
#include "model/grid_links.h"
#include "shared/ratetable_state.h"
#include "shared/shared_state.h"
#include "shared/rc_state.h"
#include "singlechannel/sc_state.h"
#include "shared/wavefit_state.h"

namespace ivale::paramtest {

// ---------------------------------------------------------------- the state

// Every global a parameter file carries, listed here independently of the
// file layout, as "name=value" lines (floats and doubles to the last digit).
std::vector<std::string> stateDump() {
    // Entries are appended in one fixed order, and expectSameState compares them by position, so
    // two dumps line up only because the same sequence of put calls made both; a global added here
    // must also be filled in fillState.
    std::vector<std::string> out;
    // Formats any streamable value as name=value; with precision 17 a float or double prints
    // enough digits that two values differing in their last bit give different text, so a lossy
    // round trip shows as a changed entry.
    auto put = [&out](const std::string& name, auto value) {
        std::ostringstream s;
        s.precision(17);
        s << name << "=" << value;
        out.push_back(s.str());
    };
    // Builds an entry name with one index, or two when b is given: idx("limits", 305, 1) gives
    // "limits[305][1]" and idx("Kon", 5) gives "Kon[5]"; since b defaults to -1, a second index of
    // 0 still prints.
    auto idx = [](const char* name, int a, int b = -1) {
        return std::string(name) + "[" + std::to_string(a) + (b >= 0 ? "][" + std::to_string(b) : "") + "]";
    };
// Stringizes its argument, so the entry name is the identifier itself: PUT(numpasses) adds
// "numpasses=...".
#define PUT(x) put(#x, x)
    // Per-state arrays are dumped from index 1 to 20; index 0 of these arrays is not in the dump.
    for (int s = 1; s <= 20; ++s) {
        // stateSwitch holds pointers, so each switch is read through its pointer.
        put(idx("switch", s), *stateSwitch[s]);
        put(idx("iSonoff", s), iSonoff[s]);
        put(idx("monitoredstate", s), monitoredstate[s]);
        put(idx("f_initialconditions", s), f_initialconditions[s]);
        put(idx("stateLabel", s), std::string(stateLabel[s]));
        put(idx("tableStateLabel", s), std::string(tableStateLabel[s]));
        put(idx("TkiSonoff", s), TkiSonoff[s]);
    }
    // conductance is dumped from index 0, giving 21 entries, unlike the per-state arrays above.
    for (int s = 0; s <= 20; ++s) put(idx("conductance", s), conductance[s]);
    for (int c = 1; c <= 6; ++c) put(idx("drug", c), std::string(drugName[c]));
    // Only the rate-table cells that a grid link joins are dumped, each link in both directions
    // (lower to higher, then higher to lower), the same cells fillState writes.
    for (int n = 1; n <= 31; ++n) {
        put(idx("Kon", n), *gridRateOn[n]);
        put(idx("Koff", n), *gridRateOff[n]);
        for (auto [i, j] : {std::pair{gridLinks[n].lower, gridLinks[n].higher},
                            std::pair{gridLinks[n].higher, gridLinks[n].lower}}) {
            // The six concentration tables share one entry name, with c, i and j packed as
            // c*10000+i*100+j: table 2, cell 3,4 gives kconc[20304]. This stays unique while i and
            // j are below 100.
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
    PUT(i_ModelInterface); PUT(WAVEFORMALIGN); PUT(wave_ModelInterface); PUT(WAVE_FIXED); PUT(WAVE_FITLIMITS); PUT(WAVE_AUTOFITPARMS);
    PUT(AUTOGENFITLIMS); PUT(FitLimXFold); PUT(wave_numpeaksearchpts); PUT(wave_numiterations);
    PUT(wave_numrestarts); PUT(wave_numpeakavepts); PUT(wave_numdualfitpts); PUT(f_wave_stepsize);
    // AUTOFILTER is a char, which a stream prints as a character; the int cast makes it print as a
    // number.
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
    // The seven fit-limit tables of [low, high] rows, gathered as pointers to two-double rows so
    // that one loop covers them all in this fixed order.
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
    // The full 20 by 20 transition tables, diagonal included, with Tkc packed like kconc above.
    for (int i = 1; i <= 20; ++i)
        for (int j = 1; j <= 20; ++j) {
            put(idx("Tk", i, j), Tk[i][j]);
            for (int c = 1; c <= 6; ++c) put(idx("Tkc", c * 10000 + i * 100 + j), (*Tkc[c])[i][j]);
            put(idx("Tkvi", i, j), Tkvi[i][j]);
            put(idx("Tkv1", i, j), Tkv1[i][j]);
            put(idx("Tkv2", i, j), Tkv2[i][j]);
        }
    // Constraint rows 1 to 60 hold six ints and one float; loop rows 1 to 40 hold eleven ints; fst
    // has 49 rows of six.
    for (int n = 1; n <= 60; ++n) {
        for (int f = 0; f < 6; ++f) put(idx("iconstraints", n, f), iconstraints[n][f]);
        put(idx("fconstraints", n), fconstraints[n]);
    }
    for (int n = 1; n <= 40; ++n)
        for (int f = 0; f < 11; ++f) put(idx("iloopconstraints", n, f), iloopconstraints[n][f]);
    for (int s = 0; s < 49; ++s)
        for (int p = 0; p < 6; ++p) put(idx("fst", s, p), fst[s][p]);
    // The description and version come last; the older-layout test skips both by name and checks
    // them separately.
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
    // Every helper below pre-increments this one counter, so each call draws a new value and the
    // whole sequence depends on seed alone: seed 1 starts at 7919, seed 2 at 15838, and calling
    // fillState twice with one seed rebuilds the same state.
    int counter = seed * 7919;
    // Gives values from 0.1 up to about 12.41 and never zero: a counter of 7920 gives
    // 7920*1.2345678e-3+0.1, about 9.878, and a counter of 9973 wraps back to 0.1.
    auto real = [&counter] { return float((++counter) % 9973) * 1.2345678e-3f + 0.1f; };
    // Gives positive doubles that grow with the counter: a counter of 7921 gives about 2.61e-6,
    // which six fixed decimals would print as 0.000003.
    auto tiny = [&counter] { return double(++counter) * 3.3e-10; };
    // Gives 0 or 1, taken from the counter's parity.
    auto flag = [&counter] { return (++counter) % 2; };
    // Gives an int from low to low+span-1: count(0, 21) gives 0 to 20, and count(100000, 900000)
    // gives 100000 to 999999.
    auto count = [&counter](int low, int span) { return low + (++counter) % span; };
    // Writes the stem plus the counter's number into a char slot, cut to size-1 characters so that
    // snprintf's terminating null fits; a long stem makes the text reach the slot's limit.
    auto name = [&counter](char* slot, int size, const char* stem) {
        const std::string text = std::string(stem) + std::to_string(++counter);
        std::snprintf(slot, size, "%s", text.substr(0, size - 1).c_str());
    };
    // Only the stored switch is set here; iSonoff is copied from it at the end.
    for (int s = 1; s <= 20; ++s) {
        *stateSwitch[s] = flag();
        monitoredstate[s] = flag();
        f_initialconditions[s] = real();
        // State 1 gets a long stem, so its label is cut at the slot size; the other states get
        // short stems.
        name(stateLabel[s], STATE_LABEL_SIZE, s == 1 ? "Closed state number" : "S");
        name(tableStateLabel[s], STATE_LABEL_SIZE, "T");
    }
    // The range-for covers every element, index 0 included, which the dump also lists.
    for (float& g : conductance) g = real();
    // Drug 1 likewise gets a long name that fills its slot; drugs 2 to 6 get short names.
    for (int c = 1; c <= 6; ++c) name(drugName[c], DRUG_NAME_SIZE, c == 1 ? "Acetylcholine chloride (carbachol)" : "drug ");
    // Link 1's on-rate is 4e-7, which six fixed decimals would lose. The other on-rates add a tiny
    // term to a large one, so digits deep in the mantissa matter. Every off-rate is tiny.
    for (int n = 1; n <= 31; ++n) {
        *gridRateOn[n] = n == 1 ? 4e-7 : real() * 1000.0 + tiny();
        *gridRateOff[n] = tiny();
        // Writes the same cells, in the same order, as the dump: both directions of each link.
        for (auto [i, j] : {std::pair{gridLinks[n].lower, gridLinks[n].higher},
                            std::pair{gridLinks[n].higher, gridLinks[n].lower}}) {
            for (int c = 1; c <= 6; ++c) (*kconc[c])[i][j] = flag();
            // kivolt runs from 0 to 2; kvolt1 is always negative and kvolt2 always positive.
            kivolt[i][j] = count(0, 3);
            kvolt1[i][j] = -real();
            kvolt2[i][j] = real();
        }
    }
    i_IntegrateMonteCarlo = count(0, 2);   // the adaptive method resets the run settings
    // ul_length runs from 100000 to 999999, below the 2000000 that the replacement test reads
    // unchanged.
    numpasses = count(1, 50); ul_length = count(100000, 900000);
    // openstate runs from 1 to 20 and i_startstate from 0 to 20; the damaged-item test treats an
    // open state of 21 as damage.
    i_runinterval = count(0, 9); ul_numevents = count(1, 999); openstate = count(1, 20); i_startstate = count(0, 21);
    i_reseedsimulation = flag(); MULTIPLESUBUNITS = 0;   // 1 makes the model set-up reset the run settings
    i_pApS = count(0, 4); i_showalltraces = flag();
    // Autosave on needs a file chosen for it (no parameter file names one).
    takeAutosaveFile("autosave.abf");
    i_autoanalyze = flag(); AUTOSAVE = flag(); AUTOSAVEFILETYPE = flag();
    // The step sizes are scaled down to about 1e-4 to 1.24e-2 and 1e-5 to 1.24e-3.
    f_integrationsteps = real() * 1e-3f; f_integrationsteps_RK5 = real() * 1e-4f; temperature = real();
    anfractolerance = tiny(); WAVEFORMALIGN = flag(); WAVE_FIXED = flag();
    // The form that runs; the fit's form is always that form.
    i_ModelInterface = flag(); wave_ModelInterface = i_ModelInterface;
    // FitLimXFold is 2 + real(), so it is at least 2.1; the replacement test shows a 1.5 being
    // read as 2.
    WAVE_FITLIMITS = flag(); WAVE_AUTOFITPARMS = flag(); AUTOGENFITLIMS = flag(); FitLimXFold = 2.0f + real();
    wave_numpeaksearchpts = count(500, 900); wave_numiterations = count(10, 900); wave_numrestarts = count(1, 9);
    wave_numpeakavepts = count(1, 9); wave_numdualfitpts = count(0, 9); f_wave_stepsize = 0.5f + real();
    CALCEQUILPROB = flag(); WAVEEQUILPROB = flag(); AUTOFILTER = char(flag()); Fc_cutoff = real();
    AUTONOISE = flag(); f_STD = real(); VARIABLEAMPLITUDE = flag(); f_ampstd = real();
    // i_valence runs from -2 to 2. adinterval lies between about 1e-4 and 1.2e-2 and is never
    // zero; a zero interval is damage in the tests. f_voltage is negative.
    adinterval = real() * 0.001f; f_voltage = -real() * 10.0f; f_voltage_rev = real(); i_valence = count(-2, 5);
    STIM_MODE = count(1, 3);   // 4 asks for a stimulus file
    // Amplitudes and offsets take tiny values cast to float, some of them negated, so the writer's
    // exponent form is exercised.
    AutoStepAmplitude = float(tiny()); AutoStepStart = real(); AutoStepStop = real();
    ManualStepAmplitude = -float(tiny()); STEPRAMP = flag(); ManualStepStart = real(); StepTauRise = real();
    ManualStepStop = real(); StepTauDecay = real(); ExpStart = real(); ExpAmplitude1 = float(tiny());
    ExpAmplitude2 = real(); ExpTau1 = real(); ExpTau2 = real(); ExpTauRise = real(); ExpOffset = float(tiny());
    // num_exponentials is 1 or 2; LPBW_pole runs from 0 to 8.
    exponential_rise = flag(); num_exponentials = count(1, 2); LPFilterCutoff = real(); LPBW_pole = count(0, 9);
    train_step_exp = flag(); train_steps = count(0, 99); train_rise = flag(); train_start = real();
    train_interval = real(); autofilter = flag(); autodrugvolt = flag(); LOGLIN = flag();
    numpeaksearchpts = count(500, 900); numpeakavepts = count(1, 9); AUTOSAVEMEASURES = flag();
    VERIFYMEASURES = flag(); OVERLAP = flag(); RESCALE = flag(); LOCKCURSORS = flag(); AUTORSCM = flag();
    numbaselinepts = count(1, 99); baselinepos = real(); analysispos = real(); latencypos = real();
    // Fractions lie between about 0.001 and 0.124, below the 1 past which the replacement test
    // shows latencyfrac being replaced.
    fracrisestart = real() / 100.0f; latencyfrac = real() / 100.0f; fracriseend = real() / 100.0f;
    expmodel = count(0, 4); parse = count(1, 50); numfitpts = count(1, 999); numiterations = count(1, 999);
    // sc_tolerance is tiny but never zero; a zero there is read as fractolerance.
    numrestarts = count(0, 9); fractolerance = tiny(); sc_tolerance = float(tiny()); numdualfitpts = count(0, 99);
    startfitpts = count(0, 99);
    // The same seven tables, in the same order as the dump.
    double (*const tables[])[2] = {hiloparameter, wave_hiloparameter, sc_hiloparameter, an_hiloparameter,
                                   var1_hiloparameter, varsub_hiloparameter, spec_hiloparameter};
    for (int v = 1; v <= 72; ++v) {
        for (auto* t : tables) {
            // Each low bound is a small negative number and each high bound a large positive one,
            // so low stays below high in every table.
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
    // Fifteen window slots; i_wavefitnumfitpts runs from 1 to 999999.
    for (int slot = 1; slot <= 15; ++slot) {
        f_wavefitbaselinepos[slot] = real(); f_wavefitalignpos[slot] = real();
        f_wavefitconcbaselinepos[slot] = real(); f_wavefitconcalignpos[slot] = real();
        i_wavefitnumbaselinepts[slot] = count(1, 99); i_wavefitnumalignpts[slot] = count(1, 99);
        i_wavefitnumfitpts[slot] = count(1, 999999);
    }
    for (int i = 1; i <= 20; ++i)
        for (int j = 1; j <= 20; ++j) {
            // Cells where (i+j+seed)%3 == 0 stay zero: with seed 1, Tk[1][1] is 0 while Tk[1][2]
            // is positive. Because j runs through every residue, each column gets some positive
            // cells.
            Tk[i][j] = (i + j + seed) % 3 == 0 ? 0.0f : real() * 1e5f;
            for (int c = 1; c <= 6; ++c) (*Tkc[c])[i][j] = flag();
            Tkvi[i][j] = count(0, 3);
            Tkv1[i][j] = -real();
            Tkv2[i][j] = float(tiny());
        }
    // The state fields of a constraint run from 0 to 20 and its last field from 0 to 3; a state of
    // 21 is damage in the tests.
    for (int n = 1; n <= 60; ++n) {
        iconstraints[n][0] = flag();
        for (int f = 1; f <= 4; ++f) iconstraints[n][f] = count(0, 21);
        iconstraints[n][5] = count(0, 4);
        fconstraints[n] = real();
    }
    // A loop row holds a flag, then ten state numbers from 0 to 20.
    for (int n = 1; n <= 40; ++n) {
        iloopconstraints[n][0] = flag();
        for (int f = 1; f <= 10; ++f) iloopconstraints[n][f] = count(0, 21);
    }
    // Every sweep cell gets a tiny float.
    for (auto& sweep : fst)
        for (float& v : sweep) v = float(tiny());
    // The description starts with a blank. The writer's "4NV " prefix then puts two blanks after
    // the tag, and the reader keeps the leading blank as part of the description.
    std::snprintf(cfgdescription, sizeof cfgdescription, " two leading blanks%d, kept", seed);
    // Derived values as the reader leaves them.
    for (int s = 1; s <= 20; ++s) iSonoff[s] = *stateSwitch[s];
    // i_analysislength follows ul_length, as the replacement test shows the reader setting both.
    i_analysislength = ul_length;
    // TkiSonoff[i] becomes 1 when some row j has a positive rate into column i. Given the zero
    // pattern above, every column has one, so each entry ends as 1.
    for (int i = 1; i <= 20; ++i) {
        TkiSonoff[i] = 0;
        for (int j = 1; j <= 20; ++j) TkiSonoff[i] |= Tk[j][i] > 0.0f;
    }
    // 4 is the version that reading a "4NV" file sets.
    version = 4;
}

// Index of the first differing entry, for a readable failure.
void expectSameState(const std::vector<std::string>& expected, const std::vector<std::string>& actual) {
    // A size mismatch ends the check at once. Otherwise each differing pair is reported with both
    // texts, up to ten, so a broad mismatch stays readable.
    ASSERT_EQ(expected.size(), actual.size());
    int reported = 0;
    for (std::size_t i = 0; i < expected.size() && reported < 10; ++i)
        if (expected[i] != actual[i]) {
            ADD_FAILURE() << "expected " << expected[i] << ", got " << actual[i];
            ++reported;
        }
}

// Formats the current globals with formatParameterFile. A failure is recorded with the writer's
// error text, and the test goes on with whatever text holds.
std::string formatted() {
    std::string text, error;
    EXPECT_TRUE(paramfile::formatParameterFile(text, error)) << error;
    return text;
}

// Splits on '\n' only: a final line end adds no empty line, and a '\r' before a line end stays in
// the line.
std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// Appends a line end after every line, the last one included, so joining the split of a text that
// ends with a line end gives that text back.
std::string joinLines(const std::vector<std::string>& lines) {
    std::string text;
    for (const auto& line : lines) text += line + "\n";
    return text;
}

// Index of a section's header line in a newest-layout file.
std::size_t headerIndex(const std::vector<std::string>& lines, const std::string& header) {
    // Returns the first line equal to header. If none matches, a failure is recorded and 0 is
    // returned, so callers go on from the tag line instead of crashing.
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (lines[i] == header) return i;
    ADD_FAILURE() << "no header " << header;
    return 0;
}

// The headers in file order; index 24 opens the table's state names and index 25 the state labels,
// the last two sections.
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
// The lines after each header. They sum to 1271; with the 26 headers and the tag line, a
// newest-layout file has 1298 lines.
const int SECTION_LINES[26] = {20, 6, 31, 31, 31, 31, 31, 31, 31, 31, 12, 20, 5,
                               20, 7, 8, 144, 72, 75, 45, 400, 60, 40, 49, 20, 20};

// Makes an older layout from a newest-layout text, as the older versions laid
// their files out: grid names after the tag line, 36 fit rows ("MOD"), the
// window block of one value per line for slots 1 to 5 ("MOD", "2NV"), and no
// names block at the end.
std::string olderLayout(const std::string& newest, const std::string& tag) {
    auto lines = splitLines(newest);
    // The names section (index 24) has 20 lines, so the next header sits at names+21, and names+22
    // to names+41 are the 20 state labels that older files carry after their tag line.
    const std::size_t names = headerIndex(lines, HEADERS[24]);
    std::vector<std::string> grid(lines.begin() + long(names) + 22, lines.begin() + long(names) + 42);
    lines.resize(names);   // no names block
    // Only 3NV keeps the 15-slot window block; MOD and 2NV get the older one.
    const bool oldWindows = tag != "3NV";
    if (oldWindows) {
        // The fourth to tenth lines of the window section each hold one value per slot; the first
        // five values of each become one line apiece, 35 lines in all.
        const std::size_t wave = headerIndex(lines, HEADERS[19]);
        std::vector<std::string> single;
        for (int r = 4; r <= 10; ++r) {
            std::istringstream values(lines[wave + r]);
            std::string v;
            // Stops early if a row has fewer than five values.
            for (int slot = 1; slot <= 5 && values >> v; ++slot) single.push_back(v);
        }
        // Removes the fourth to 45th lines of the 45-line section, covering the per-slot rows and
        // the fixed rows after them, and puts the 35 single values in their place; the first three
        // lines stay.
        lines.erase(lines.begin() + long(wave) + 4, lines.begin() + long(wave) + 46);
        lines.insert(lines.begin() + long(wave) + 4, single.begin(), single.end());
    }
    if (tag == "MOD") {
        // MOD keeps the first 72 of the 144 limit lines and the first 36 of the 72 fixed lines.
        // Each header is searched again because every erase shifts the lines that follow.
        const std::size_t limits = headerIndex(lines, HEADERS[16]);
        lines.erase(lines.begin() + long(limits) + 73, lines.begin() + long(limits) + 145);
        const std::size_t fixed = headerIndex(lines, HEADERS[17]);
        lines.erase(lines.begin() + long(fixed) + 37, lines.begin() + long(fixed) + 73);
        // Of the 75 seed lines, the 37th to 72nd go; the first 36 and the last three stay.
        const std::size_t seeds = headerIndex(lines, HEADERS[18]);
        lines.erase(lines.begin() + long(seeds) + 37, lines.begin() + long(seeds) + 73);
    }
    // The tag line becomes the tag plus the description "an older model", which the older-layout
    // test expects the reader to keep.
    lines[0] = tag + " an older model";
    // The state names go directly after the tag line, under their own header.
    lines.insert(lines.begin() + 1, "[State names]");
    lines.insert(lines.begin() + 2, grid.begin(), grid.end());
    return joinLines(lines);
}

}  // namespace ivale::paramtest
