/*
 * Lays out the settings sections of the parameter file as sequences of headers and value lines
 * bound to globals. Each `values` line can carry a `preset`, which sets a global to a start value,
 * and an `afterScan` check. The check returns an empty string to accept the line, or an
 * `outOfRange` text to refuse it, and it may reset out-of-range values to defaults. The four
 * sections are registered in order, followed by three steps that run the settings through the
 * panels and the stimulus protocol.
 */
#include "core/settings_parameters.h"

#include <string>

#include "core/settings_panels.h"
#include "core/stimulus_panel.h"
#include "model/model_form.h"
#include "shared/held_trace.h"
#include "shared/interface_state.h"
#include "shared/model_state.h"
#include "shared/parameter_file_parts.h"
#include "shared/sim_settings.h"
#include "shared/traces.h"

namespace ivale::paramfile {

namespace {

// The reserved lines of "[extra storage space]" after the form line.
constexpr int RESERVED_SETTINGS_LINES = 12;

}  // namespace

void runSettings(LayoutBuilder& b, int) {
    b.header("[QMatrixMonteCarlo,#passes,#pts,#start,#channels,openstate,startstate,pApS,mVmM]");
    b.values({I(i_IntegrateMonteCarlo)});
    b.values({I(numpasses)});
    // Any length the record-length control accepts, 1 to the trace capacity.
    b.values({recordLengthInParameterFile()}).afterScan = [] {
        // The record length must lie in 1 to MAXDATAPTS inclusive; a value of 0, or one above the
        // capacity, refuses the line rather than being clamped.
        return ul_length < 1 || ul_length > MAXDATAPTS ? outOfRange("the record length", ul_length, 1, MAXDATAPTS)
                                                       : std::string();
    };
    b.values({I(i_runinterval)});
    b.values({I(ul_numevents)});
    b.values({I(openstate)}).afterScan = [] {
        // The range starts at 0, not 1, so an open state of 0 is accepted, as is NUM_STATES
        // itself.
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
        // Outside INHOUSE builds the subunit flag read from a file is always dropped to 0,
        // whatever the file holds.
        if (!INHOUSE) MULTIPLESUBUNITS = 0;
        return std::string();
    };
    b.values({I(i_pApS)}).trailer = " ";
    // A placeholder line holding "0", which keeps the positions of the lines after it.
    b.spare("0");
    b.values({I(i_showalltraces)});
    b.values({I(i_autoanalyze), I(AUTOSAVE), I(AUTOSAVEFILETYPE)}).afterScan = [] {
        keepFlag(AUTOSAVE, 0);
        keepFlag(AUTOSAVEFILETYPE, 0);
        // Autosave is on only with a file chosen for it, which no parameter
        // file names: a file read with it on and none chosen leaves it off.
        if (autodatafilename[0] == '\0') AUTOSAVE = 0;
        return std::string();
    };

    b.header("[extra storage space]");
    Line& steps = b.values({F(f_integrationsteps, "%e"), F(f_integrationsteps_RK5, "%e")});
    steps.preset = [] { f_integrationsteps_RK5 = 5e-5f; };
    steps.afterScan = [] {
        // An RK5 step at or below 1e-9 or above 1000 falls back to 1e-5, not to the preset 5e-5.
        // For example, a file holding 0 ends with a step of 1e-5.
        if (f_integrationsteps_RK5 <= 1e-9f || f_integrationsteps_RK5 > 1000.0f) f_integrationsteps_RK5 = 1e-5f;
        return std::string();
    };
    b.values({F(temperature)});
}

void noiseAndSampling(LayoutBuilder& b, int) {
    b.values({I(CALCEQUILPROB), I(WAVEEQUILPROB)}).afterScan = [] {
        keepFlag(CALCEQUILPROB, 0);
        keepFlag(WAVEEQUILPROB, 0);
        return std::string();
    };
    b.values({C(AUTOFILTER), F(Fc_cutoff), I(AUTONOISE), F(f_STD), I(VARIABLEAMPLITUDE), F(f_ampstd)})
        .afterScan = [] {
        // A cut-off outside 0 to 50 resets to 5, while negative noise and amplitude spreads are
        // clamped to 0 rather than refused.
        if (Fc_cutoff < 0.0f || Fc_cutoff > 50.0f) Fc_cutoff = 5.0f;
        if (f_STD < 0.0f) f_STD = 0.0f;
        if (f_ampstd < 0.0f) f_ampstd = 0.0f;
        return std::string();
    };
    modelFormLine(b);
    // Twelve spare lines of "1" follow the model-form line, so the next header is found at a fixed
    // offset.
    b.spare("1", RESERVED_SETTINGS_LINES);

    b.header("[adinterval,conductance,voltage,vrev,valence,kzero]");
    b.values({sampleIntervalInParameterFile()}).afterScan = [] {
        // Only a sample interval strictly above 0 ms is accepted; 0 itself refuses the line.
        return adinterval > 0.0f ? std::string() : std::string("the sample interval is not above 0 ms");
    };
    // The preset puts 0 into conductance[0] before the line is read.
    b.values({F(conductance[0])}).preset = [] { conductance[0] = 0.0f; };
    b.values({F(f_voltage)});
    b.values({F(f_voltage_rev)});
    b.values({I(i_valence)});
}

void stimulusSettings(LayoutBuilder& b, int) {
    b.header("[Stimulus: Mode,AutoStep,ManualStep,Exp,Fc,pole,autofilt]");
    // The mode goes into place through the protocol's owner: SetupStimulusModel,
    // a step of the read, puts the file's protocol in place.
    b.values({stimulusModeInParameterFile()}).afterScan = [] {
        // Any mode outside STIM_MODE_NONE to STIM_MODE_UNAVAILABLE inclusive refuses the line.
        return STIM_MODE < STIM_MODE_NONE || STIM_MODE > STIM_MODE_UNAVAILABLE
                   ? outOfRange("the stimulus mode", STIM_MODE, STIM_MODE_NONE, STIM_MODE_UNAVAILABLE)
                   : std::string();
    };
    b.values({F(AutoStepAmplitude, "%e")});
    b.values({F(AutoStepStart)});
    b.values({F(AutoStepStop)});
    b.values({F(ManualStepAmplitude, "%e"), I(STEPRAMP)}).afterScan = [] {
        keepFlag(STEPRAMP, 0);
        return std::string();
    };
    b.values({F(ManualStepStart), F(StepTauRise)}).afterScan = [] {
        // A negative rise time constant becomes 5, and 0 is kept as it is.
        if (StepTauRise < 0.0f) StepTauRise = 5.0f;
        return std::string();
    };
    b.values({F(ManualStepStop), F(StepTauDecay)}).afterScan = [] {
        // A negative decay time constant becomes 5, the same rule as for the rise.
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
    b.values({stimulusFilterCutoffInParameterFile()});
    b.values({I(LPBW_pole), I(train_step_exp), I(train_steps), I(train_rise), F(train_start), F(train_interval)})
        .afterScan = [] {
        keepFlag(train_step_exp, 1);
        keepFlag(train_rise, 1);
        // A train step count outside 0 to 1000000 resets to 1, and a train interval outside 0 to
        // 1000000 resets to 1.0.
        if (train_steps < 0 || train_steps > 1000000) train_steps = 1;
        if (train_interval < 0.0f || train_interval > 1000000.0f) train_interval = 1.0f;
        return std::string();
    };
    Line& autoStep = b.values({automaticFilterInParameterFile(), I(autodrugvolt)});
    // The preset puts 0 into autodrugvolt before the line is read.
    autoStep.preset = [] { autodrugvolt = 0; };
    autoStep.afterScan = [] {
        keepFlag(autodrugvolt, 0);
        return std::string();
    };
    b.values({I(LOGLIN)});
}

void multiStimulusTable(LayoutBuilder& b, int) {
    b.header("[Multi-stimulus file voltage / concentration parameters]");
    // Writes one line of six values for each sweep of fst, in the array's order.
    for (auto& sweep : fst)
        b.values({F(sweep[0]), F(sweep[1]), F(sweep[2]), F(sweep[3]), F(sweep[4]), F(sweep[5])});
}

// The settings' parts of the parameter file, placed by the list beside the
// reader (shared/parameter_file_parts.cpp).
PARAMETER_FILE_SECTION("run settings", runSettings);
PARAMETER_FILE_SECTION("noise and sampling", noiseAndSampling);
PARAMETER_FILE_SECTION("stimulus", stimulusSettings);
PARAMETER_FILE_SECTION("multi-stimulus table", multiStimulusTable);
// After the sections are read, these steps run in this order: SetModValues moves the globals into
// the panels, SetupStimulusModel sets up the stimulus protocol, and GetModValues reads the panels
// back into the globals, so the panels' own checks of the interval and length apply to the values
// read.
PARAMETER_FILE_STEP(SetModValues);
PARAMETER_FILE_STEP(SetupStimulusModel);
PARAMETER_FILE_STEP(GetModValues);

}  // namespace ivale::paramfile
