// Why a fit's search ended, and what its result code and its warning say of
// it: one table for every fit that runs the program's simplex search (the
// engine's and the waveform fit's), so that a result 2 gives the reason that
// ended the fit, never one reason for every result 2.
#pragma once

namespace ivale {

enum class SearchEnd {
    NotRecorded,      // no search recorded since the findings were last forgotten
    Converged,        // a minimum the check confirmed, every parameter determined there
    // The evaluation limit, then a minimum the check reached there within a
    // small budget of its own, every parameter determined.
    ConvergedAtLimit,
    Stopped,          // stopped by the user
    // The run used up its evaluations (the simplex, or the check's polish
    // given what the run had left) with no minimum reached.
    EvaluationLimit,
    // At a minimum the check confirmed where the fitted points leave
    // parameters undetermined (the fit's doubts name them).
    Undetermined,
    // Ended short of a minimum within its evaluations: the check still
    // lowering the objective at its last step, a claimed minimum that a
    // fresh simplex still improved on at its last confirmation, or a point
    // that looked degenerate lying above a lower one that the start leaving
    // it found.
    NoMinimum,
    OutsideLimits,    // ended at a point outside the limits in force (penalised)
    Unscored,         // ended at a point whose objective could not be computed
};

// The result code of an end: 1 converged, 3 stopped, 2 any other.
int searchEndResult(SearchEnd end);
// What a result 2 says of its end in the fit's warning; null where it says
// nothing of its own (a converged or stopped search, and parameters
// undetermined, which the doubts name).
const char* searchEndReason(SearchEnd end);
// The end of a fit that reports `result`, its search's end recorded as
// `recorded`: the end recorded when it is one of that result; otherwise
// (the record holds another search) Converged for 1, NotRecorded for 2,
// Stopped for 3.
SearchEnd endOfResult(int result, SearchEnd recorded);

}  // namespace ivale
