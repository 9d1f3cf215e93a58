// Rate-table form of the kinetic model: any-to-any rates among 20 states with
// their dependence, the table's state names and the derived state flags.
// The matrices are 1-based [1..20][1..20] (from-state, to-state), allocated
// and zeroed at start-up; the diagonal has no cell on the panel and stays 0.
// The table and its names are the model's (owner MODEL, see model_state.h):
// written only through ratetable/rate_table.h and model/model_form.h.
#pragma once

#include "shared/model_state.h"
#include "shared/owned.h"

namespace ivale {

extern IVALE_OWNED_MATRIX(MODEL, float) Tk;       // rate i -> j, s-1 (M-1 s-1 when concentration dependent)
extern IVALE_OWNED_MATRIX(MODEL, int) Tkc1;       // nonzero: multiplied by the concentration of drug 1 .. 6
extern IVALE_OWNED_MATRIX(MODEL, int) Tkc2;
extern IVALE_OWNED_MATRIX(MODEL, int) Tkc3;
extern IVALE_OWNED_MATRIX(MODEL, int) Tkc4;
extern IVALE_OWNED_MATRIX(MODEL, int) Tkc5;
extern IVALE_OWNED_MATRIX(MODEL, int) Tkc6;
extern IVALE_OWNED_MATRIX(MODEL, int) Tkvi;       // voltage mode: 1 exponential voltage factor, 2 stored only
extern IVALE_OWNED_MATRIX(MODEL, float) Tkv1;     // valence of voltage mode 1
extern IVALE_OWNED_MATRIX(MODEL, float) Tkv2;     // second voltage parameter, stored only
// Tkc[c] is Tkc1 .. Tkc6 for c = 1..6 (entry 0 unused).
extern IVALE_OWNED_MATRIX(MODEL, int)* const Tkc[7];

// Names of states 1 to 20 in the table form, "1" to "20" at start.
extern IVALE_OWNED(MODEL) char TState1Label[STATE_LABEL_SIZE];
extern IVALE_OWNED(MODEL) char TState2Label[STATE_LABEL_SIZE];
extern IVALE_OWNED(MODEL) char TState3Label[STATE_LABEL_SIZE];
extern IVALE_OWNED(MODEL) char TState4Label[STATE_LABEL_SIZE];
extern IVALE_OWNED(MODEL) char TState5Label[STATE_LABEL_SIZE];
extern IVALE_OWNED(MODEL) char TState6Label[STATE_LABEL_SIZE];
extern IVALE_OWNED(MODEL) char TState7Label[STATE_LABEL_SIZE];
extern IVALE_OWNED(MODEL) char TState8Label[STATE_LABEL_SIZE];
extern IVALE_OWNED(MODEL) char TState9Label[STATE_LABEL_SIZE];
extern IVALE_OWNED(MODEL) char TState10Label[STATE_LABEL_SIZE];
extern IVALE_OWNED(MODEL) char TState11Label[STATE_LABEL_SIZE];
extern IVALE_OWNED(MODEL) char TState12Label[STATE_LABEL_SIZE];
extern IVALE_OWNED(MODEL) char TState13Label[STATE_LABEL_SIZE];
extern IVALE_OWNED(MODEL) char TState14Label[STATE_LABEL_SIZE];
extern IVALE_OWNED(MODEL) char TState15Label[STATE_LABEL_SIZE];
extern IVALE_OWNED(MODEL) char TState16Label[STATE_LABEL_SIZE];
extern IVALE_OWNED(MODEL) char TState17Label[STATE_LABEL_SIZE];
extern IVALE_OWNED(MODEL) char TState18Label[STATE_LABEL_SIZE];
extern IVALE_OWNED(MODEL) char TState19Label[STATE_LABEL_SIZE];
extern IVALE_OWNED(MODEL) char TState20Label[STATE_LABEL_SIZE];
extern IVALE_OWNED(MODEL) char* const tableStateLabel[21];  // TState1Label .. TState20Label by state number

// 1 when some rate Tk[i][j] > 0 leads into state j; derived by the engine.
extern int TkiSonoff[21];

}  // namespace ivale
