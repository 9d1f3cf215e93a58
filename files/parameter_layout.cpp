#include "files/parameter_layout.h"

#include <cmath>
#include <cstring>
#include <initializer_list>

#include "analysis/analysis_state.h"
#include "analysis/fit_models.h"
#include "analysis/measures.h"
#include "analysis/simplex.h"
#include "shared/shared_state.h"
#include "fitlimits/fit_limit_tables.h"
#include "model/grid_links.h"
#include "shared/ratetable_state.h"
#include "shared/rc_state.h"
#include "singlechannel/sc_state.h"
#include "wavefit/wavefit_state.h"

namespace ivale::paramfile {

namespace {

constexpr int FIT_ROWS_MOD = 36;     // fit-parameter rows of a "MOD" file
constexpr int FIT_ROWS = 72;         // of every later layout
constexpr int OLD_WINDOW_SLOTS = 5;  // slots a "MOD" or "2NV" file keeps windows for
constexpr int RESERVED_SETTINGS_LINES = 13;
constexpr int RESERVED_WAVE_FLOAT_LINES = 20;
constexpr int RESERVED_WAVE_INT_LINES = 15;

// Row and column numbers written before each rate-table cell (read and dropped).
constexpr int stateNumbers[NUM_STATES + 1] = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9, 10,
                                              11, 12, 13, 14, 15, 16, 17, 18, 19, 20};

Value I(int& g) { return {ValueType::Int, &g, "%d"}; }
Value C(char& g) { return {ValueType::Char, &g, "%d"}; }
Value F(float& g, const char* conversion = "%f") { return {ValueType::Float, &g, conversion}; }
Value D(double& g, const char* conversion = "%lf") { return {ValueType::Double, &g, conversion}; }
Value label(int n) { return {ValueType::Label, const_cast<int*>(&stateNumbers[n]), "%d"}; }

// A flag outside 0..1 becomes `replacement`.
void keepFlag(int& flag, int replacement) {
    if (flag != 0 && flag != 1) flag = replacement;
}

std::string outOfRange(const char* what, long value, long low, long high) {
    return std::string(what) + " " + std::to_string(value) + " is outside " + std::to_string(low) +
           " to " + std::to_string(high);
}

class Builder {
public:
    explicit Builder(std::vector<Line>& lines) : lines_(lines) {}

    void header(const char* text) { textLine(LineKind::Header, text); }
    void spare(const char* text, int count = 1) {
        for (int i = 0; i < count; ++i) textLine(LineKind::Spare, text);
    }
    Line& values(std::initializer_list<Value> values) {
        Line line;
        line.kind = LineKind::Values;
        line.values = values;
        lines_.push_back(std::move(line));
        return lines_.back();
    }
    void name(char* slot, int size) {
        Line line;
        line.kind = LineKind::Name;
        line.name = slot;
        line.nameSize = size;
        lines_.push_back(std::move(line));
    }
    void namesMarker(const char* text) { textLine(LineKind::NamesMarker, text); }

private:
    void textLine(LineKind kind, const char* text) {
        Line line;
        line.kind = kind;
        line.text = text;
        lines_.push_back(std::move(line));
    }

    std::vector<Line>& lines_;
};

void gridNames(Builder& b) {
    for (int s = 1; s <= NUM_STATES; ++s) b.name(stateLabel[s], STATE_LABEL_SIZE);
}

void states(Builder& b) {
    b.header("[State1-20: onoff]");
    for (int s = 1; s <= NUM_STATES; ++s) {
        int& on = *stateSwitch[s];
        b.values({I(on), I(monitoredstate[s]), F(conductance[s]), F(f_initialconditions[s])})
            .afterScan = [&on] {
            keepFlag(on, 1);
            return std::string();
        };
    }
    b.header("[Drug dependence labels]");
    for (int c = 1; c <= 6; ++c) b.name(drugName[c], DRUG_NAME_SIZE);
}

// The four sub-blocks of one direction of the grid rates: rate, dependence
// flags, voltage steepness, second voltage value.
void gridRates(Builder& b, bool forward) {
    b.header(forward ? "[K1-31on]" : "[K1-31off]");
    for (int n = 1; n <= NUM_GRID_LINKS; ++n) {
        double& rate = forward ? *gridRateOn[n] : *gridRateOff[n];
        b.values({D(rate)}).afterScan = [&rate] {
            rate = std::fabs(rate);
            return std::string();
        };
    }
    auto from = [forward](int n) { return forward ? gridLinks[n].lower : gridLinks[n].higher; };
    auto to = [forward](int n) { return forward ? gridLinks[n].higher : gridLinks[n].lower; };
    b.header(forward ? "[Kon concentration/voltage dependent]" : "[Koff concentration/voltage dependent]");
    for (int n = 1; n <= NUM_GRID_LINKS; ++n) {
        const int i = from(n), j = to(n);
        b.values({I(kconc1[i][j]), I(kconc2[i][j]), I(kconc3[i][j]), I(kconc4[i][j]), I(kconc5[i][j]),
                  I(kconc6[i][j]), I(kivolt[i][j])});
    }
    b.header(forward ? "[Kon steepness of voltage dependence]" : "[Koff steepness of voltage dependence]");
    for (int n = 1; n <= NUM_GRID_LINKS; ++n) b.values({F(kvolt1[from(n)][to(n)], "%lf")});
    b.header(forward ? "[Kon activation range for voltage dependence]"
                     : "[Koff activation range for voltage dependence]");
    for (int n = 1; n <= NUM_GRID_LINKS; ++n) b.values({F(kvolt2[from(n)][to(n)], "%lf")});
}

void simulationSettings(Builder& b) {
    b.header("[QMatrixMonteCarlo,#passes,#pts,#start,#channels,openstate,startstate,pApS,mVmM]");
    b.values({I(i_IntegrateMonteCarlo)});
    b.values({I(numpasses)});
    // Any length the record-length control accepts, 1 to the trace capacity.
    b.values({I(ul_length)}).afterScan = [] {
        return ul_length < 1 || ul_length > MAXDATAPTS ? outOfRange("the record length", ul_length, 1, MAXDATAPTS)
                                                       : std::string();
    };
    b.values({I(i_runinterval)});
    b.values({I(ul_numevents)});
    b.values({I(openstate)}).afterScan = [] {
        return openstate < 0 || openstate > NUM_STATES ? outOfRange("the open state", openstate, 0, NUM_STATES)
                                                       : std::string();
    };
    b.values({I(i_startstate)}).afterScan = [] {
        return i_startstate < 0 || i_startstate > NUM_STATES
                   ? outOfRange("the start state", i_startstate, 0, NUM_STATES)
                   : std::string();
    };
    Line& subunits = b.values({I(i_reseedsimulation), I(MULTIPLESUBUNITS)});
    subunits.preset = [] { MULTIPLESUBUNITS = 0; };
    subunits.afterScan = [] {
        if (!INHOUSE) MULTIPLESUBUNITS = 0;
        return std::string();
    };
    b.values({I(i_pApS)}).trailer = " ";
    b.spare("0");
    b.values({I(i_showalltraces)});
    b.values({I(i_autoanalyze), I(AUTOSAVE), I(AUTOSAVEFILETYPE)}).afterScan = [] {
        keepFlag(AUTOSAVE, 0);
        keepFlag(AUTOSAVEFILETYPE, 0);
        return std::string();
    };

    b.header("[extra storage space]");
    Line& steps = b.values({F(f_integrationsteps, "%e"), F(f_integrationsteps_RK5, "%e")});
    steps.preset = [] { f_integrationsteps_RK5 = 5e-5f; };
    steps.afterScan = [] {
        if (f_integrationsteps_RK5 <= 1e-9f || f_integrationsteps_RK5 > 1000.0f) f_integrationsteps_RK5 = 1e-5f;
        return std::string();
    };
    b.values({F(temperature)});
    b.values({D(anfractolerance, "%.4e")});
    b.values({I(WAVEFORMALIGN), I(wave_ModelInterface), I(WAVE_FIXED), I(WAVE_FITLIMITS),
              I(WAVE_AUTOFITPARMS), I(AUTOGENFITLIMS), F(FitLimXFold)});
    b.values({I(wave_numpeaksearchpts), I(wave_numiterations), I(wave_numrestarts), I(wave_numpeakavepts),
              I(wave_numdualfitpts), F(f_wave_stepsize)})
        .afterScan = [] {
        keepFlag(AUTOGENFITLIMS, 0);
        keepFlag(WAVE_FIXED, 0);
        keepFlag(WAVE_FITLIMITS, 0);
        keepFlag(WAVE_AUTOFITPARMS, 0);
        if (FitLimXFold < 2.0f || FitLimXFold > 1000000.0f) FitLimXFold = 2.0f;
        if (wave_numrestarts < 1) wave_numrestarts = 1;
        if (wave_numpeaksearchpts < 500) wave_numpeaksearchpts = 500;
        if (wave_numiterations < 10) wave_numiterations = 10;
        if (wave_numpeakavepts < 1) wave_numpeakavepts = 1;
        if (wave_numdualfitpts < 0) wave_numdualfitpts = 0;
        if (f_wave_stepsize < 0.5f) f_wave_stepsize = 0.5f;
        return std::string();
    };
    b.values({I(CALCEQUILPROB), I(WAVEEQUILPROB)}).afterScan = [] {
        keepFlag(CALCEQUILPROB, 0);
        keepFlag(WAVEEQUILPROB, 0);
        return std::string();
    };
    b.values({C(AUTOFILTER), F(Fc_cutoff), I(AUTONOISE), F(f_STD), I(VARIABLEAMPLITUDE), F(f_ampstd)})
        .afterScan = [] {
        if (Fc_cutoff < 0.0f || Fc_cutoff > 50.0f) Fc_cutoff = 5.0f;
        if (f_STD < 0.0f) f_STD = 0.0f;
        if (f_ampstd < 0.0f) f_ampstd = 0.0f;
        return std::string();
    };
    b.spare("1", RESERVED_SETTINGS_LINES);

    b.header("[adinterval,conductance,voltage,vrev,valence,kzero]");
    b.values({F(adinterval)}).afterScan = [] {
        return adinterval > 0.0f ? std::string() : std::string("the sample interval is not above 0 ms");
    };
    b.values({F(conductance[0])}).preset = [] { conductance[0] = 0.0f; };
    b.values({F(f_voltage)});
    b.values({F(f_voltage_rev)});
    b.values({I(i_valence)});
}

void stimulusSettings(Builder& b) {
    b.header("[Stimulus: Mode,AutoStep,ManualStep,Exp,Fc,pole,autofilt]");
    b.values({I(STIM_MODE)});
    b.values({F(AutoStepAmplitude, "%e")});
    b.values({F(AutoStepStart)});
    b.values({F(AutoStepStop)});
    b.values({F(ManualStepAmplitude, "%e"), I(STEPRAMP)}).afterScan = [] {
        keepFlag(STEPRAMP, 0);
        return std::string();
    };
    b.values({F(ManualStepStart), F(StepTauRise)}).afterScan = [] {
        if (StepTauRise < 0.0f) StepTauRise = 5.0f;
        return std::string();
    };
    b.values({F(ManualStepStop), F(StepTauDecay)}).afterScan = [] {
        if (StepTauDecay < 0.0f) StepTauDecay = 5.0f;
        return std::string();
    };
    b.values({F(ExpStart)});
    b.values({F(ExpAmplitude1, "%e")});
    b.values({F(ExpAmplitude2, "%e")});
    b.values({F(ExpTau1)});
    b.values({F(ExpTau2)});
    b.values({F(ExpTauRise)});
    b.values({F(ExpOffset)});
    b.values({I(exponential_rise)});
    b.values({I(num_exponentials)});
    b.values({F(LPFilterCutoff)});
    b.values({I(LPBW_pole), I(train_step_exp), I(train_steps), I(train_rise), F(train_start), F(train_interval)})
        .afterScan = [] {
        keepFlag(train_step_exp, 1);
        keepFlag(train_rise, 1);
        if (train_steps < 0 || train_steps > 1000000) train_steps = 1;
        if (train_interval < 0.0f || train_interval > 1000000.0f) train_interval = 1.0f;
        return std::string();
    };
    Line& autoStep = b.values({I(autofilter), I(autodrugvolt)});
    autoStep.preset = [] { autodrugvolt = 0; };
    autoStep.afterScan = [] {
        keepFlag(autodrugvolt, 0);
        return std::string();
    };
    b.values({I(LOGLIN)});
}

void analysisSettings(Builder& b, int fitRows) {
    b.header("[Analysis: pksrch,pkave,basepts,basepos,startpos,risebeg,riseend]");
    b.values({I(numpeaksearchpts)});
    Line& flags = b.values({I(numpeakavepts), I(AUTOSAVEMEASURES), I(VERIFYMEASURES), I(OVERLAP), I(RESCALE),
                            I(LOCKCURSORS), I(AUTORSCM)});
    flags.preset = [] { AUTOSAVEMEASURES = VERIFYMEASURES = 0; };
    flags.afterScan = [] {
        for (int* flag : {&AUTOSAVEMEASURES, &VERIFYMEASURES, &OVERLAP, &RESCALE, &LOCKCURSORS, &AUTORSCM})
            keepFlag(*flag, 0);
        return std::string();
    };
    b.values({I(numbaselinepts)});
    b.values({F(baselinepos)});
    b.values({F(analysispos), F(latencypos)}).afterScan = [] {
        if (latencypos < 0.0f) latencypos = 0.0f;
        return std::string();
    };
    b.values({F(fracrisestart), F(latencyfrac)}).afterScan = [] {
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
        if (sc_tolerance == 0.0f) sc_tolerance = static_cast<float>(fractolerance);
        return std::string();
    };
    b.values({I(numdualfitpts)});
    b.values({I(startfitpts)});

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

void waveformFit(Builder& b, int version) {
    b.header("[FitWaveforms: start, stop positions for fit]");
    b.values({I(WAVEFORM_NORMALIZED)}).readerSkips = true;
    b.values({F(f_stepsize)});
    b.values({I(AUTOFILTER_ONOFF), I(wave_parse), I(WAVEALIGNCHOICE), F(f_autofilter)}).afterScan = [] {
        if (f_autofilter <= 0.0f || f_autofilter > 20.0f) f_autofilter = 10.0f;
        if (wave_parse < 1) wave_parse = 1;
        if (wave_parse > 1000) wave_parse = 1000;
        keepFlag(WAVEALIGNCHOICE, 0);
        return std::string();
    };
    float* const positions[] = {f_wavefitbaselinepos, f_wavefitalignpos, f_wavefitconcbaselinepos,
                                f_wavefitconcalignpos};
    int* const counts[] = {i_wavefitnumbaselinepts, i_wavefitnumalignpts, i_wavefitnumfitpts};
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

// A state number of a constraint record: 0 (none) or a state 1..20.
std::string checkStates(const int* record, int first, int last, const char* what) {
    for (int f = first; f <= last; ++f)
        if (record[f] < 0 || record[f] > NUM_STATES) return outOfRange(what, record[f], 0, NUM_STATES);
    return std::string();
}

void tableAndConstraints(Builder& b) {
    b.header("[Rate constants for transitions between all states]");
    for (int i = 1; i <= NUM_STATES; ++i)
        for (int j = 1; j <= NUM_STATES; ++j)
            b.values({label(i), label(j), F(Tk[i][j]), I(Tkc1[i][j]), I(Tkc2[i][j]), I(Tkc3[i][j]),
                      I(Tkc4[i][j]), I(Tkc5[i][j]), I(Tkc6[i][j]), I(Tkvi[i][j]), F(Tkv1[i][j]), F(Tkv2[i][j])});

    b.header("[Constraints for rate constants for transitions]");
    for (int n = 1; n <= NUM_RATE_CONSTRAINTS; ++n) {
        int* r = iconstraints[n];
        Line& line = b.values({I(r[0]), I(r[1]), I(r[2]), I(r[3]), I(r[4]), I(r[5]), F(fconstraints[n])});
        line.trailer = " ";
        line.afterScan = [r] { return checkStates(r, 1, 4, "a state of the rate constraint"); };
    }
    b.header("[Loop Constraints for rate constants for transitions]");
    for (int n = 1; n <= NUM_LOOP_CONSTRAINTS; ++n) {
        int* r = iloopconstraints[n];
        Line& line = b.values({});
        for (int f = 0; f <= 10; ++f) line.values.push_back(I(r[f]));
        line.afterScan = [r] { return checkStates(r, 1, 10, "a state of the loop constraint"); };
    }
    b.header("[Multi-stimulus file voltage / concentration parameters]");
    for (auto& sweep : fst)
        b.values({F(sweep[0]), F(sweep[1]), F(sweep[2]), F(sweep[3]), F(sweep[4]), F(sweep[5])});
}

}  // namespace

std::vector<Line> parameterLayout(int version) {
    std::vector<Line> lines;
    lines.reserve(NEWEST_LINE_COUNT);
    Builder b(lines);
    if (version < VERSION_4NV) {
        b.header("[State1-20: labels]");
        gridNames(b);
    }
    states(b);
    gridRates(b, true);
    gridRates(b, false);
    simulationSettings(b);
    stimulusSettings(b);
    analysisSettings(b, version == VERSION_MOD ? FIT_ROWS_MOD : FIT_ROWS);
    waveformFit(b, version);
    tableAndConstraints(b);
    if (version >= VERSION_4NV) {
        b.namesMarker("20 [TState1-20: labels]");
        for (int s = 1; s <= NUM_STATES; ++s) b.name(tableStateLabel[s], STATE_LABEL_SIZE);
        b.header("[State1-20: labels]");
        gridNames(b);
    }
    return lines;
}

GlobalsSnapshot::GlobalsSnapshot(const std::vector<Line>& layout) {
    for (const Line& line : layout) keepLine(line);
}

GlobalsSnapshot::GlobalsSnapshot(const Line& line) { keepLine(line); }

void GlobalsSnapshot::restore() const {
    for (const Kept& k : kept_) std::memcpy(k.where, bytes_.data() + k.offset, k.size);
}

void GlobalsSnapshot::keepLine(const Line& line) {
    auto sizeOf = [](ValueType type) -> std::size_t {
        switch (type) {
            case ValueType::Int: return sizeof(int);
            case ValueType::Char: return sizeof(char);
            case ValueType::Float: return sizeof(float);
            case ValueType::Double: return sizeof(double);
            case ValueType::Label: return 0;
        }
        return 0;
    };
    if (line.kind == LineKind::Name) keep(line.name, static_cast<std::size_t>(line.nameSize));
    if (line.kind != LineKind::Values) return;
    for (const Value& v : line.values) keep(v.global, sizeOf(v.type));
}

void GlobalsSnapshot::keep(void* where, std::size_t size) {
    if (size == 0) return;
    const auto* bytes = static_cast<const unsigned char*>(where);
    kept_.push_back({where, bytes_.size(), size});
    bytes_.insert(bytes_.end(), bytes, bytes + size);
}

}  // namespace ivale::paramfile
