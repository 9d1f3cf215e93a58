// Rate-table form of the kinetic model: any-to-any rates among 20 states with
// their dependence, the table's state names and the derived state flags.
// The matrices are 1-based [1..20][1..20] (from-state, to-state), allocated
// and zeroed at start-up; the diagonal has no cell on the panel and stays 0.
#pragma once

#include "shared/model_state.h"

namespace ivale {

extern float** Tk;       // rate i -> j, s-1 (M-1 s-1 when concentration dependent)
extern int** Tkc1;       // nonzero: multiplied by the concentration of drug 1 .. 6
extern int** Tkc2;
extern int** Tkc3;
extern int** Tkc4;
extern int** Tkc5;
extern int** Tkc6;
extern int** Tkvi;       // voltage mode: 1 exponential voltage factor, 2 stored only
extern float** Tkv1;     // valence of voltage mode 1
extern float** Tkv2;     // second voltage parameter, stored only
// Tkc[c] is Tkc1 .. Tkc6 for c = 1..6 (entry 0 unused).
extern int*** const Tkc[7];

// Names of states 1 to 20 in the table form, "1" to "20" at start.
extern char TState1Label[STATE_LABEL_SIZE];
extern char TState2Label[STATE_LABEL_SIZE];
extern char TState3Label[STATE_LABEL_SIZE];
extern char TState4Label[STATE_LABEL_SIZE];
extern char TState5Label[STATE_LABEL_SIZE];
extern char TState6Label[STATE_LABEL_SIZE];
extern char TState7Label[STATE_LABEL_SIZE];
extern char TState8Label[STATE_LABEL_SIZE];
extern char TState9Label[STATE_LABEL_SIZE];
extern char TState10Label[STATE_LABEL_SIZE];
extern char TState11Label[STATE_LABEL_SIZE];
extern char TState12Label[STATE_LABEL_SIZE];
extern char TState13Label[STATE_LABEL_SIZE];
extern char TState14Label[STATE_LABEL_SIZE];
extern char TState15Label[STATE_LABEL_SIZE];
extern char TState16Label[STATE_LABEL_SIZE];
extern char TState17Label[STATE_LABEL_SIZE];
extern char TState18Label[STATE_LABEL_SIZE];
extern char TState19Label[STATE_LABEL_SIZE];
extern char TState20Label[STATE_LABEL_SIZE];
extern char* const tableStateLabel[21];  // TState1Label .. TState20Label by state number

// 1 when some rate Tk[i][j] > 0 leads into state j; derived by the engine.
extern int TkiSonoff[21];

}  // namespace ivale
