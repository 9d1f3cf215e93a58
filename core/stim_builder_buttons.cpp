// The builder buttons of the stimulus panel: step (or ramp), exponential
// step, exponential waveform and pulse train, each added to profile
// current_stim from the panel's settings.
#include <algorithm>

#include "core/settings_panels.h"
#include "shared/shared_state.h"
#include "engine/stim_builders.h"
#include "core/stimulus_panel.h"
#include "platform/ui/ui.h"

namespace ivale {
namespace {

float* editedProfile() { return fp_stim[std::clamp(current_stim, 0, NUM_STIM_PROFILES - 1)]; }
int recordLength() { return std::clamp(ul_length, 0, MAXDATAPTS); }

ExpWaveform waveformSettings() {
    ExpWaveform w;
    w.components = num_exponentials;
    w.rise = exponential_rise;
    w.amplitude1 = ExpAmplitude1;
    w.amplitude2 = ExpAmplitude2;
    w.tau1 = ExpTau1;
    w.tau2 = ExpTau2;
    w.tauRise = ExpTauRise;
    w.offset = ExpOffset;
    return w;
}

void report(StimBuild status) {
    switch (status) {
    case StimBuild::Ok:
        break;
    case StimBuild::BadSampleInterval:
        ui::messagePopup("! Error", "Time interval between data points must be greater than 0 ms.");
        break;
    case StimBuild::BadTrainInterval:
        ui::messagePopup("! Error", "Train interval must be greater than 0 ms.");
        break;
    case StimBuild::StopPastEnd:
        ui::messagePopup("!", "Stop position is past end of arra; increase number of simulated "
                              "points.");
        break;
    }
}

// The step, exponential-step and exponential buttons: the commit builds, and
// every event marks the protocol as built and redraws it.
template <typename Build>
int builderButton(int event, const char* helpText, Build build) {
    if (event == ui::EVENT_COMMIT) {
        GetModValues();
        report(build());
    } else if (event == ui::EVENT_RIGHT_CLICK) {
        ui::messagePopup("? Help", helpText);
    }
    STIMULUS_PRESENT = 1;
    STIMULUS_PROFILE_LOADED = 0;
    PlotStimulus();
    return 0;
}

}  // namespace

int CreateStim(int, int, int event, void*, int, int) {
    return builderButton(
        event,
        "Create a square stimulus step based on definitions above.\nNew stimulus will be added to "
        "existing stimulus protocol.\nErase first for new stimulus.",
        [] {
            return addManualStep(editedProfile(), recordLength(), adinterval, ManualStepStart,
                                 ManualStepStop, ManualStepAmplitude, STEPRAMP);
        });
}
UI_CALLBACK(CreateStim);

int CreateExpStim(int, int, int event, void*, int, int) {
    return builderButton(
        event,
        "Create an exponentially rising and decaying square step based on definitions above.\nNew "
        "stimulus will be added to existing stimulus protocol.\nErase first for new stimulus.",
        [] {
            return addExpStep(editedProfile(), recordLength(), adinterval, ManualStepStart,
                              ManualStepStop, ManualStepAmplitude, StepTauRise, StepTauDecay);
        });
}
UI_CALLBACK(CreateExpStim);

int CreateExp(int, int, int event, void*, int, int) {
    return builderButton(
        event,
        "Create a new stimulus based on definitions above.\nNew stimulus will be added to existing "
        "stimulus protocol.\nErase first for new stimulus.",
        [] {
            return addExpWaveform(editedProfile(), recordLength(), adinterval, ExpStart,
                                  waveformSettings());
        });
}
UI_CALLBACK(CreateExp);

int CreateTrain(int, int, int event, void*, int, int) {
    GetModValues();
    if (event == ui::EVENT_COMMIT) {
        PulseTrain t;
        t.steps = train_steps;
        t.start = train_start;
        t.interval = train_interval;
        t.shape = train_step_exp;
        t.edges = train_rise;
        t.stepStart = ManualStepStart;
        t.stepStop = ManualStepStop;
        t.amplitude = ManualStepAmplitude;
        t.tauRise = StepTauRise;
        t.tauDecay = StepTauDecay;
        t.wave = waveformSettings();
        report(addPulseTrain(editedProfile(), recordLength(), adinterval, t));
    } else if (event == ui::EVENT_RIGHT_CLICK) {
        ui::messagePopup(
            "? Help",
            "Create a train of multiple step or exp stimulus pulses,as defined by the specified "
            "interval and number of stimuli.\nParameters for step or exponentially decaying "
            "stimulus pulses are defined by paremeters in pulse or exp boxes. Erase first for new "
            "stimulus.");
    }
    PlotStimulus();
    return 0;
}
UI_CALLBACK(CreateTrain);

}  // namespace ivale
