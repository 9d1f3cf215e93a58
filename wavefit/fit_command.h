// A waveform-fit command, committed whole (shared/whole_command.h). What it
// may change is imaged as it starts: the model and its constraints, every
// setting, the working rates, the trace held and the occupancies; what it
// changes later is added to the image before it is changed (the slots'
// recordings before a normalisation, their fit arrays before they are
// loaded, a slot's drug-1 row before a fitted profile replaces it). The fit
// works in them (its trials simulate the model in place), and its result is
// taken whole at its end: with the run of the model it leaves in force (a
// fit of the rates: the fitted model's run on the protocol and settings in
// place, as Run makes it, which the main window shows and Refresh builds
// from), or else with the trace the main window held before it and the run
// Refresh builds from as they were. A fit refused, declined, stopped or that
// fitted nothing, and one that memory ended, leaves everything as it was,
// shown as it was (the message of memory says which).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "files/state_image.h"

namespace ivale {

// What a fit command keeps of the state it may change.
class FitKept {
public:
    FitKept();
    // The slots' recordings, before a normalisation may change them.
    void keepRecordings();
    // The fit arrays of the slots in the fit, before they are loaded: as far
    // as the windows then in force let the fit write them.
    void keepFitArrays();
    // Row `row` of slot n's stimulus, before it is replaced.
    void keepSlotStimulusRow(int n, int row);
    // The command leaves another model in force (fitted rates): its result
    // holds that model's run, not the trace the main window held before.
    void resultRunsTheModel() { runsModel_ = true; }
    bool runsModel() const { return runsModel_; }

    const StateImage& image() const { return image_; }
    // The trace the main window held when the command started (its samples,
    // grid and occupancies, and what it is) put in place again: a fit's
    // result holds it, not the last trial of the fit at the fit's length.
    void putTraceBack() const noexcept { trace_.put(); }
    // The panels as they were when the command started, shown again (with
    // the state the image holds, put in place); the fit's indicators and
    // text box too when `indicatorsToo` (else they keep the verdict of a fit
    // that fitted nothing).
    void showAsItWas(bool indicatorsToo) const;

private:
    StateImage image_;
    StateImage trace_;   // of the stores image_ holds, those of the trace
    bool recordingsKept_ = false, fitArraysKept_ = false, runsModel_ = false;
    int toggles_[16][2] = {};   // the slots' data and stimulus toggles
    int normaliseDimmed_ = 0;   // the normalise toggle, dimmed once normalised
    // The fit's indicators and its text box, as a fit before left them.
    struct Indicator {
        int control;
        double value;
        int colour;
    };
    std::vector<Indicator> indicators_;
    int stop_ = 0;
    std::vector<std::string> text_;
};

// Runs a fit command: `fit` works in the state `kept` images (adding what
// it changes later) and returns true when its result is to be kept; then it
// is taken, and `showFitted` shows it (its verdict, the fitted traces, the
// offers to save and export). `object` and `done` name the command in the
// message of memory ("fit", "the model": "Not enough memory to fit the
// model: it was not fitted; ..."). Returns whether the result was taken.
bool runFitCommand(const char* verb, const char* done, const char* object,
                   const std::function<bool(FitKept& kept)>& fit, const std::function<void()>& showFitted);

}  // namespace ivale
