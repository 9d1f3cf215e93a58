// The runs of a waveform rate fit as the Start button makes them, for the
// benchmarks that time fits.
#pragma once

#include "shared/main_graph.h"
#include "shared/fit_state.h"
#include "shared/wavefit_state.h"
#include "wavefit/wave_simplex.h"

namespace ivale::benchfit {

// The runs of a waveform fit as the Start button makes them (wave_numrestarts
// of them, the main graph cleared of the run's traces after each); numeval
// of every run summed into `evaluations`.
inline int waveFitRuns(WaveFit& fit, double& evaluations) {
    int result = 0;
    for (inumrestart = 2; inumrestart < wave_numrestarts + 2;) {
        wavefit_firstvertex(fit, inumrestart++);
        result = wave_simplex(fit);
        evaluations += numeval;
        wave_extract(fit, 1);
        clearMainGraph();
    }
    return result;
}

}  // namespace ivale::benchfit
