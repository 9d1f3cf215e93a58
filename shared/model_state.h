// Shared state of the kinetic model: the working rate matrix and its
// dependence matrices, the 2D grid model (62 rates, state switches and names),
// per-state arrays, drug names and the rate and loop constraint records.
//
// The model in place (the active form, the grid form's rates, switches, names
// and dependence, and the rate table of ratetable_state.h) is written only by
// its owner (model/model_form.h, model/grid_model.h, ratetable/rate_table.h:
// scripts/owners, owner MODEL); every other file reads it.
//
// States are numbered 1 to 20; per-state statics have 21 elements and use
// indices 1 to 20. The 1-based matrices are allocated [1..20][1..20] at
// start-up. Grid link n joins gridLinks[n].lower and .higher (model/grid_links.h):
// K<n>on is the rate lower -> higher, K<n>off the rate back.
#pragma once

#include "engine/dimensions.h"
#include "shared/owned.h"

namespace ivale {

constexpr int NUM_RATE_CONSTRAINTS = 60;
constexpr int NUM_LOOP_CONSTRAINTS = 40;
constexpr int STATE_LABEL_SIZE = 20;   // at most 19 characters and a zero
constexpr int DRUG_NAME_SIZE = 32;     // at most 31 characters and a zero

// Working rate matrix (s-1, or M-1 s-1 when concentration dependent), filled
// from the active form for each run. [1..20][1..20].
extern float** k;
// The grid form's dependence: drug flags, voltage mode, voltage parameters.
// [1..20][1..20].
extern IVALE_OWNED_MATRIX(MODEL, int) kconc1;
extern IVALE_OWNED_MATRIX(MODEL, int) kconc2;
extern IVALE_OWNED_MATRIX(MODEL, int) kconc3;
extern IVALE_OWNED_MATRIX(MODEL, int) kconc4;
extern IVALE_OWNED_MATRIX(MODEL, int) kconc5;
extern IVALE_OWNED_MATRIX(MODEL, int) kconc6;
extern IVALE_OWNED_MATRIX(MODEL, int) kivolt;
extern IVALE_OWNED_MATRIX(MODEL, float) kvolt1;
extern IVALE_OWNED_MATRIX(MODEL, float) kvolt2;
// kconc[c] is kconc1 .. kconc6 for c = 1..6 (entry 0 unused).
extern IVALE_OWNED_MATRIX(MODEL, int)* const kconc[7];

// Start occupancies, [1..20]; filled from the parameter file.
extern float* f_initialconditions;

// Grid model rates, double, start 0.0.
extern IVALE_OWNED(MODEL) double K1on, K2on, K3on, K4on, K5on, K6on, K7on, K8on;
extern IVALE_OWNED(MODEL) double K9on, K10on, K11on, K12on, K13on, K14on, K15on, K16on;
extern IVALE_OWNED(MODEL) double K17on, K18on, K19on, K20on, K21on, K22on, K23on, K24on;
extern IVALE_OWNED(MODEL) double K25on, K26on, K27on, K28on, K29on, K30on, K31on;
extern IVALE_OWNED(MODEL) double K1off, K2off, K3off, K4off, K5off, K6off, K7off, K8off;
extern IVALE_OWNED(MODEL) double K9off, K10off, K11off, K12off, K13off, K14off, K15off, K16off;
extern IVALE_OWNED(MODEL) double K17off, K18off, K19off, K20off, K21off, K22off, K23off, K24off;
extern IVALE_OWNED(MODEL) double K25off, K26off, K27off, K28off, K29off, K30off, K31off;
// Dependence flags of the grid rates as the grid panel colours them (derived
// from the dependence by SetupModel), start 0.
extern int K1on_conc, K2on_conc, K3on_conc, K4on_conc, K5on_conc, K6on_conc, K7on_conc, K8on_conc;
extern int K9on_conc, K10on_conc, K11on_conc, K12on_conc, K13on_conc, K14on_conc, K15on_conc, K16on_conc;
extern int K17on_conc, K18on_conc, K19on_conc, K20on_conc, K21on_conc, K22on_conc, K23on_conc, K24on_conc;
extern int K25on_conc, K26on_conc, K27on_conc, K28on_conc, K29on_conc, K30on_conc, K31on_conc;
extern int K1off_conc, K2off_conc, K3off_conc, K4off_conc, K5off_conc, K6off_conc, K7off_conc, K8off_conc;
extern int K9off_conc, K10off_conc, K11off_conc, K12off_conc, K13off_conc, K14off_conc, K15off_conc, K16off_conc;
extern int K17off_conc, K18off_conc, K19off_conc, K20off_conc, K21off_conc, K22off_conc, K23off_conc, K24off_conc;
extern int K25off_conc, K26off_conc, K27off_conc, K28off_conc, K29off_conc, K30off_conc, K31off_conc;
// The same globals by link number n = 1..31 (entry 0 unused), so that code
// over all links is one loop.
extern IVALE_OWNED(MODEL) double* const gridRateOn[32];
extern IVALE_OWNED(MODEL) double* const gridRateOff[32];
extern int* const gridRateOnConc[32];
extern int* const gridRateOffConc[32];

// State switches (1 the state belongs to the model), start 0; `iSonoff` is
// their copy by state number and always equals them.
extern IVALE_OWNED(MODEL) int iS1onoff, iS2onoff, iS3onoff, iS4onoff, iS5onoff, iS6onoff, iS7onoff, iS8onoff, iS9onoff, iS10onoff;
extern IVALE_OWNED(MODEL) int iS11onoff, iS12onoff, iS13onoff, iS14onoff, iS15onoff, iS16onoff, iS17onoff, iS18onoff, iS19onoff, iS20onoff;
extern IVALE_OWNED(MODEL) int* const stateSwitch[21];  // &iS1onoff .. &iS20onoff by state number
extern IVALE_OWNED(MODEL) int iSonoff[21];

// State names: State1Label five blanks, the others empty.
extern IVALE_OWNED(MODEL) char State1Label[STATE_LABEL_SIZE];
extern IVALE_OWNED(MODEL) char State2Label[STATE_LABEL_SIZE];
extern IVALE_OWNED(MODEL) char State3Label[STATE_LABEL_SIZE];
extern IVALE_OWNED(MODEL) char State4Label[STATE_LABEL_SIZE];
extern IVALE_OWNED(MODEL) char State5Label[STATE_LABEL_SIZE];
extern IVALE_OWNED(MODEL) char State6Label[STATE_LABEL_SIZE];
extern IVALE_OWNED(MODEL) char State7Label[STATE_LABEL_SIZE];
extern IVALE_OWNED(MODEL) char State8Label[STATE_LABEL_SIZE];
extern IVALE_OWNED(MODEL) char State9Label[STATE_LABEL_SIZE];
extern IVALE_OWNED(MODEL) char State10Label[STATE_LABEL_SIZE];
extern IVALE_OWNED(MODEL) char State11Label[STATE_LABEL_SIZE];
extern IVALE_OWNED(MODEL) char State12Label[STATE_LABEL_SIZE];
extern IVALE_OWNED(MODEL) char State13Label[STATE_LABEL_SIZE];
extern IVALE_OWNED(MODEL) char State14Label[STATE_LABEL_SIZE];
extern IVALE_OWNED(MODEL) char State15Label[STATE_LABEL_SIZE];
extern IVALE_OWNED(MODEL) char State16Label[STATE_LABEL_SIZE];
extern IVALE_OWNED(MODEL) char State17Label[STATE_LABEL_SIZE];
extern IVALE_OWNED(MODEL) char State18Label[STATE_LABEL_SIZE];
extern IVALE_OWNED(MODEL) char State19Label[STATE_LABEL_SIZE];
extern IVALE_OWNED(MODEL) char State20Label[STATE_LABEL_SIZE];
extern IVALE_OWNED(MODEL) char* const stateLabel[21];  // State1Label .. State20Label by state number

// Drug names, empty at start.
extern char c_drug1[DRUG_NAME_SIZE];
extern char c_drug2[DRUG_NAME_SIZE];
extern char c_drug3[DRUG_NAME_SIZE];
extern char c_drug4[DRUG_NAME_SIZE];
extern char c_drug5[DRUG_NAME_SIZE];
extern char c_drug6[DRUG_NAME_SIZE];
extern char* const drugName[7];  // c_drug1 .. c_drug6 by drug number

extern float temperature;        // degrees C, 25.0
extern int currenttransition;    // 100 * from + to of the rate being edited, 0
// The active form: 1 the grid model, 0 the rate table (model/model_form.h).
extern IVALE_OWNED(MODEL) int i_ModelInterface;
extern int MULTIPLESUBUNITS;     // 1
inline constexpr int INHOUSE = 1;  // build switch: extra controls shown, never changed

// Per-state arrays, indices 1..20 (conductance[0] is the single conductance
// of the parameter file's settings block).
extern int monitoredstate[21];
extern float conductance[21];    // pS
extern int i_class_amp[21];
extern float q_probabilities[21];

// Rate constraints, rows 1..60: active flag, constrained rate i1 j1,
// reference rate i2 j2, operation (0 +, 1 -, 2 *, 3 /); factor per row.
extern int iconstraints[61][6];
extern float fconstraints[61];
// Loop constraints, rows 1..40: active flag, up to 8 states (0 ends the list),
// the adjusted rate i, j.
extern int iloopconstraints[41][11];

}  // namespace ivale
