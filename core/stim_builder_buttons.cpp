// The builder buttons of the stimulus panel: step (or ramp), exponential
// step, exponential waveform and pulse train, each added to profile
// current_stim from the panel's settings (through the protocol's owner,
// stimulus_protocol.h).
#include <functional>

#include "core/settings_panels.h"
#include "shared/shared_state.h"
#include "engine/stim_builders.h"
#include "core/stimulus_panel.h"
#include "platform/ui/ui.h"

namespace ivale {
namespace {

// Gathers the exponential settings into one ExpWaveform, so the exponential button and each pulse
// of a train build from the same values.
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

// Ok shows nothing, so every builder's result can be passed here unchecked.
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

// Adds what `build` makes to the edited profile (its first ul_length
// samples): a built protocol from then on, unless the builder refused.
void buildIntoEditedProfile(const std::function<StimBuild(float* profile, int length)>& build) {
    // Starts as Ok, so if the lambda is never called, report shows no message.
    StimBuild status = StimBuild::Ok;
    editStimulusProfile(current_stim, [&](float* profile, int length) {
        status = build(profile, length);
        // The flag is what editStimulusProfile receives. status is kept outside the lambda so that
        // report can name the refusal after the edit.
        return status == StimBuild::Ok;
    });
    report(status);
}

// The step, exponential-step and exponential buttons: the commit builds, and
// every event redraws the protocol.
int builderButton(int event, const char* helpText, const std::function<StimBuild(float*, int)>& build) {
    if (event == ui::EVENT_COMMIT) {
        // The panel values are read on commit only. The builder lambdas capture nothing and read
        // the globals when they are called, so they see the values read here.
        GetModValues();
        buildIntoEditedProfile(build);
    } else if (event == ui::EVENT_RIGHT_CLICK) {
        ui::messagePopup("? Help", helpText);
    }
    // Redraws after every event (commit, help or any other), not only after a build.
    PlotStimulus();
    return 0;
}

}  // namespace

int CreateStim(int, int, int event, void*, int, int) {
    return builderButton(
        event,
        "Create a square stimulus step based on definitions above.\nNew stimulus will be added to "
        "existing stimulus protocol.\nErase first for new stimulus.",
        [](float* profile, int length) {
            // Passes STEPRAMP along with the step start, stop and amplitude. The builder's
            // refusals, for example a sample interval of 0, come back as a StimBuild that report
            // turns into a message.
            return addManualStep(profile, length, adinterval, ManualStepStart,
                                 ManualStepStop, ManualStepAmplitude, STEPRAMP);
        });
}
UI_CALLBACK(CreateStim);

int CreateExpStim(int, int, int event, void*, int, int) {
    return builderButton(
        event,
        "Create an exponentially rising and decaying square step based on definitions above.\nNew "
        "stimulus will be added to existing stimulus protocol.\nErase first for new stimulus.",
        [](float* profile, int length) {
            // Same window and amplitude as the square step, with the rise and decay time constants
            // shaping the edges.
            return addExpStep(profile, length, adinterval, ManualStepStart,
                              ManualStepStop, ManualStepAmplitude, StepTauRise, StepTauDecay);
        });
}
UI_CALLBACK(CreateExpStim);

int CreateExp(int, int, int event, void*, int, int) {
    return builderButton(
        event,
        "Create a new stimulus based on definitions above.\nNew stimulus will be added to existing "
        "stimulus protocol.\nErase first for new stimulus.",
        [](float* profile, int length) {
            // The waveform starts at ExpStart rather than at the step start, and its shape comes
            // entirely from waveformSettings.
            return addExpWaveform(profile, length, adinterval, ExpStart,
                                  waveformSettings());
        });
}
UI_CALLBACK(CreateExp);

int CreateTrain(int, int, int event, void*, int, int) {
    // Unlike builderButton, this reads the panel values on every event, the help click included,
    // not only on commit.
    GetModValues();
    if (event == ui::EVENT_COMMIT) {
        // The train's own count, start and interval are stored together with the single-pulse step
        // and exponential settings, so each pulse takes its shape from the pulse or exp boxes.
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
        // The lambda captures t by reference and reads adinterval only when it is called.
        buildIntoEditedProfile(
            [&t](float* profile, int length) { return addPulseTrain(profile, length, adinterval, t); });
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
