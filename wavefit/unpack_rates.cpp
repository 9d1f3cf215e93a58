// One vertex of the rate fit into the model, with its constraints.
#include "wavefit/unpack_rates.h"

#include <cmath>
#include <cstdlib>

#include "analysis/simplex.h"
#include "core/model_state.h"
#include "core/rate_matrix.h"
#include "model/grid_links.h"
#include "model/loop_constraints.h"
#include "model/rate_constraints.h"
#include "platform/ui/ui.h"
#include "ratetable/ratetable_state.h"
#include "wavefit/wavefit_state.h"

namespace ivale {

namespace {

bool isState(int s) { return s >= 1 && s <= NUM_STATES; }

}  // namespace

void wave_unpack_Kvalues(int v) {
    if (i_ModelInterface == 1) {
        for (int d = 1; d <= nvar; ++d) {
            const int c = packvertices[d];
            if (c == 0 || c < -NUM_GRID_LINKS || c > NUM_GRID_LINKS) continue;
            double* rate = c > 0 ? gridRateOn[c] : gridRateOff[-c];
            *rate = std::fabs(vertex[d][v]);
        }
        kload();
        applyRateConstraints(k);
        applyLoopConstraints(k);
        kunload();
    } else if (i_ModelInterface == 0) {
        for (int d = 1; d <= nvar; ++d) {
            const int c = packvertices[d];
            const int i = (c - 10000) / 100, j = c - 10000 - 100 * i;
            // a code that names no table entry is never written
            if (c < 10000 || !isState(i) || !isState(j)) continue;
            Tk[i][j] = std::fabs(static_cast<float>(vertex[d][v]));
        }
        applyRateConstraints(Tk);
        applyLoopConstraints(Tk);
    }
}

}  // namespace ivale
