// One vertex of the rate fit into the model, with its constraints.
#include "wavefit/unpack_rates.h"

#include <cmath>
#include <cstdlib>

#include "analysis/simplex.h"
#include "core/model_state.h"
#include "core/rate_matrix.h"
#include "model/grid_links.h"
#include "platform/ui/ui.h"
#include "ratetable/ratetable_state.h"
#include "wavefit/wavefit_state.h"

namespace ivale {

namespace {

bool isState(int s) { return s >= 1 && s <= NUM_STATES; }

// The loop of record r: F and B products, and which direction holds the
// balancing rate. Returns false for a faulty record.
bool balanceLoop(float** m, const int* record) {
    const int* s = record + 1;  // s[0] .. s[7] = states 1 .. 8
    const int bi = record[9], bj = record[10];
    if (!isState(bi) || !isState(bj)) return false;
    for (int p = 0; p < 8; ++p)
        if (s[p] < 0 || s[p] > NUM_STATES) return false;
    float forward = 1.0f, backward = 1.0f;
    int foundForward = 0, foundBackward = 0;
    for (int p = 0; p < 7; ++p) {
        const int a = s[p], b = s[p + 1];
        if (a == 0 || b == 0) continue;
        if (a == bi && b == bj)
            foundForward = 1;
        else
            forward *= m[a][b];
    }
    int q = 0;
    while (q < 8 && s[q] != 0) ++q;  // first position holding 0 (8: none)
    const int last = q > 0 ? s[q - 1] : 0, first = s[0];
    if (last != 0 && first != 0) {
        if (last == bi && first == bj)
            foundForward = 1;
        else
            forward *= m[last][first];
    }
    for (int p = 0; p < 7; ++p) {
        const int a = s[p + 1], b = s[p];
        if (a == 0 || b == 0) continue;
        if (a == bi && b == bj)
            foundBackward = 1;
        else
            backward *= m[a][b];
    }
    if (first != 0 && last != 0) {
        if (first == bi && last == bj)
            foundBackward = 1;
        else
            backward *= m[first][last];
    }
    if (!(forward > 0.0f) || !(backward > 0.0f) || foundForward == foundBackward) return false;
    m[bi][bj] = foundForward ? backward / forward : forward / backward;
    return true;
}

}  // namespace

void applyRateConstraintsTo(float** m) {
    for (int r = 1; r <= NUM_RATE_CONSTRAINTS; ++r) {
        const int* c = iconstraints[r];
        if (c[0] == 0) continue;
        if (!isState(c[1]) || !isState(c[2]) || !isState(c[3]) || !isState(c[4])) continue;
        const float f = fconstraints[r], reference = m[c[3]][c[4]];
        float& rate = m[c[1]][c[2]];
        switch (c[5]) {
            case 0: rate = f + reference; break;
            case 1: rate = f - reference; break;
            case 2: rate = f * reference; break;
            case 3: rate = f / reference; break;
            default: break;
        }
    }
}

int applyLoopConstraintsTo(float** m) {
    int faulty = 0;
    for (int r = 1; r <= NUM_LOOP_CONSTRAINTS; ++r) {
        if (iloopconstraints[r][0] == 0) continue;
        if (!balanceLoop(m, iloopconstraints[r])) {
            ++faulty;
            ui::messagePopup("! Error",
                             "There is an error in the specification of the loop constraints or loop rate constants.");
        }
    }
    return faulty;
}

void wave_unpack_Kvalues(int v) {
    if (i_ModelInterface == 1) {
        for (int d = 1; d <= nvar; ++d) {
            const int c = packvertices[d];
            if (c == 0 || c < -NUM_GRID_LINKS || c > NUM_GRID_LINKS) continue;
            double* rate = c > 0 ? gridRateOn[c] : gridRateOff[-c];
            *rate = std::fabs(vertex[d][v]);
        }
        kload();
        applyRateConstraintsTo(k);
        applyLoopConstraintsTo(k);
        kunload();
    } else if (i_ModelInterface == 0) {
        for (int d = 1; d <= nvar; ++d) {
            const int c = packvertices[d];
            const int i = (c - 10000) / 100, j = c - 10000 - 100 * i;
            // a code that names no table entry is never written
            if (c < 10000 || !isState(i) || !isState(j)) continue;
            Tk[i][j] = std::fabs(static_cast<float>(vertex[d][v]));
        }
        applyRateConstraintsTo(Tk);
        applyLoopConstraintsTo(Tk);
    }
}

}  // namespace ivale
