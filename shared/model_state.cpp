/*
 * Defines the model globals that model_state.h declares, plus index tables that reach each
 * numbered global by link, state or drug number, so that one loop covers them all. Each table
 * keeps entry 0 null so that the number itself is the index. The matrix pointers start null and
 * are filled at start-up. kconc holds their addresses rather than their values, so it sees the
 * matrices once they are allocated. iSonoff is the one store registered with the model image here.
 */
#include "shared/model_state.h"
#include "shared/model_image.h"
#include "shared/wavefit_state.h"

namespace ivale {

float** k = nullptr;
int** kconc1 = nullptr;
int** kconc2 = nullptr;
int** kconc3 = nullptr;
int** kconc4 = nullptr;
int** kconc5 = nullptr;
int** kconc6 = nullptr;
int** kivolt = nullptr;
float** kvolt1 = nullptr;
float** kvolt2 = nullptr;
// It is built at static initialisation, while kconc1..kconc6 are still null, yet *kconc[c] still
// yields the matrix allocated later, because each entry is the pointer's address.
int*** const kconc[7] = {nullptr, &kconc1, &kconc2, &kconc3, &kconc4, &kconc5, &kconc6};

float* f_initialconditions = nullptr;

double K1on, K2on, K3on, K4on, K5on, K6on, K7on, K8on;
double K9on, K10on, K11on, K12on, K13on, K14on, K15on, K16on;
double K17on, K18on, K19on, K20on, K21on, K22on, K23on, K24on;
double K25on, K26on, K27on, K28on, K29on, K30on, K31on;
double K1off, K2off, K3off, K4off, K5off, K6off, K7off, K8off;
double K9off, K10off, K11off, K12off, K13off, K14off, K15off, K16off;
double K17off, K18off, K19off, K20off, K21off, K22off, K23off, K24off;
double K25off, K26off, K27off, K28off, K29off, K30off, K31off;
int K1on_conc, K2on_conc, K3on_conc, K4on_conc, K5on_conc, K6on_conc, K7on_conc, K8on_conc;
int K9on_conc, K10on_conc, K11on_conc, K12on_conc, K13on_conc, K14on_conc, K15on_conc, K16on_conc;
int K17on_conc, K18on_conc, K19on_conc, K20on_conc, K21on_conc, K22on_conc, K23on_conc, K24on_conc;
int K25on_conc, K26on_conc, K27on_conc, K28on_conc, K29on_conc, K30on_conc, K31on_conc;
int K1off_conc, K2off_conc, K3off_conc, K4off_conc, K5off_conc, K6off_conc, K7off_conc, K8off_conc;
int K9off_conc, K10off_conc, K11off_conc, K12off_conc, K13off_conc, K14off_conc, K15off_conc, K16off_conc;
int K17off_conc, K18off_conc, K19off_conc, K20off_conc, K21off_conc, K22off_conc, K23off_conc, K24off_conc;
int K25off_conc, K26off_conc, K27off_conc, K28off_conc, K29off_conc, K30off_conc, K31off_conc;

// Entry n points at K<n>on, so gridRateOn[n] and the named global are the same store; 31 links
// give 31 on and 31 off rates, 62 in all.
double* const gridRateOn[32] = {
    nullptr, &K1on, &K2on, &K3on, &K4on, &K5on, &K6on, &K7on,
    &K8on, &K9on, &K10on, &K11on, &K12on, &K13on, &K14on, &K15on,
    &K16on, &K17on, &K18on, &K19on, &K20on, &K21on, &K22on, &K23on,
    &K24on, &K25on, &K26on, &K27on, &K28on, &K29on, &K30on, &K31on,
};
double* const gridRateOff[32] = {
    nullptr, &K1off, &K2off, &K3off, &K4off, &K5off, &K6off, &K7off,
    &K8off, &K9off, &K10off, &K11off, &K12off, &K13off, &K14off, &K15off,
    &K16off, &K17off, &K18off, &K19off, &K20off, &K21off, &K22off, &K23off,
    &K24off, &K25off, &K26off, &K27off, &K28off, &K29off, &K30off, &K31off,
};
// Parallel to gridRateOn and gridRateOff: entry n is the colour flag of the same link's rate.
int* const gridRateOnConc[32] = {
    nullptr, &K1on_conc, &K2on_conc, &K3on_conc, &K4on_conc, &K5on_conc, &K6on_conc, &K7on_conc,
    &K8on_conc, &K9on_conc, &K10on_conc, &K11on_conc, &K12on_conc, &K13on_conc, &K14on_conc, &K15on_conc,
    &K16on_conc, &K17on_conc, &K18on_conc, &K19on_conc, &K20on_conc, &K21on_conc, &K22on_conc, &K23on_conc,
    &K24on_conc, &K25on_conc, &K26on_conc, &K27on_conc, &K28on_conc, &K29on_conc, &K30on_conc, &K31on_conc,
};
int* const gridRateOffConc[32] = {
    nullptr, &K1off_conc, &K2off_conc, &K3off_conc, &K4off_conc, &K5off_conc, &K6off_conc, &K7off_conc,
    &K8off_conc, &K9off_conc, &K10off_conc, &K11off_conc, &K12off_conc, &K13off_conc, &K14off_conc, &K15off_conc,
    &K16off_conc, &K17off_conc, &K18off_conc, &K19off_conc, &K20off_conc, &K21off_conc, &K22off_conc, &K23off_conc,
    &K24off_conc, &K25off_conc, &K26off_conc, &K27off_conc, &K28off_conc, &K29off_conc, &K30off_conc, &K31off_conc,
};

int iS1onoff, iS2onoff, iS3onoff, iS4onoff, iS5onoff, iS6onoff, iS7onoff, iS8onoff, iS9onoff, iS10onoff;
int iS11onoff, iS12onoff, iS13onoff, iS14onoff, iS15onoff, iS16onoff, iS17onoff, iS18onoff, iS19onoff, iS20onoff;
// Entry s points at iS<s>onoff, while iSonoff below is separate storage, so code that writes one
// switch must write both to keep them equal.
int* const stateSwitch[21] = {
    nullptr, &iS1onoff, &iS2onoff, &iS3onoff, &iS4onoff, &iS5onoff, &iS6onoff, &iS7onoff,
    &iS8onoff, &iS9onoff, &iS10onoff, &iS11onoff, &iS12onoff, &iS13onoff, &iS14onoff, &iS15onoff,
    &iS16onoff, &iS17onoff, &iS18onoff, &iS19onoff, &iS20onoff,
};
// The registration records the address and sizeof of the whole 21-element array during static
// initialisation. modelImage fixes its set of stores on its first call, so a registration made
// after that call would not be imaged.
int iSonoff[21];
// The switches in use follow the model: a command that replaces the model and
// is not done puts them back with it.
KEPT_WITH_MODEL(iSonoff);

// Only State1Label starts as five blanks; State2Label..State20Label have static storage and start
// all zeros, an empty name.
char State1Label[STATE_LABEL_SIZE] = "     ";
char State2Label[STATE_LABEL_SIZE];
char State3Label[STATE_LABEL_SIZE];
char State4Label[STATE_LABEL_SIZE];
char State5Label[STATE_LABEL_SIZE];
char State6Label[STATE_LABEL_SIZE];
char State7Label[STATE_LABEL_SIZE];
char State8Label[STATE_LABEL_SIZE];
char State9Label[STATE_LABEL_SIZE];
char State10Label[STATE_LABEL_SIZE];
char State11Label[STATE_LABEL_SIZE];
char State12Label[STATE_LABEL_SIZE];
char State13Label[STATE_LABEL_SIZE];
char State14Label[STATE_LABEL_SIZE];
char State15Label[STATE_LABEL_SIZE];
char State16Label[STATE_LABEL_SIZE];
char State17Label[STATE_LABEL_SIZE];
char State18Label[STATE_LABEL_SIZE];
char State19Label[STATE_LABEL_SIZE];
char State20Label[STATE_LABEL_SIZE];
char* const stateLabel[21] = {
    nullptr, State1Label, State2Label, State3Label, State4Label, State5Label, State6Label, State7Label,
    State8Label, State9Label, State10Label, State11Label, State12Label, State13Label, State14Label, State15Label,
    State16Label, State17Label, State18Label, State19Label, State20Label,
};

// Zero-filled at start, so drugName[d] reads as an empty string until a name is written.
char c_drug1[DRUG_NAME_SIZE];
char c_drug2[DRUG_NAME_SIZE];
char c_drug3[DRUG_NAME_SIZE];
char c_drug4[DRUG_NAME_SIZE];
char c_drug5[DRUG_NAME_SIZE];
char c_drug6[DRUG_NAME_SIZE];
char* const drugName[7] = {nullptr, c_drug1, c_drug2, c_drug3, c_drug4, c_drug5, c_drug6};

float temperature = 25.0f;
int currenttransition = 0;
int i_ModelInterface = 1;
int wave_ModelInterface = 1;
int MULTIPLESUBUNITS = 1;

int monitoredstate[21];
float conductance[21];
int i_class_amp[21];
float q_probabilities[21];

// Row 0 is unused, so 61 rows hold constraints 1..60. The 6 columns are the active flag, i1, j1,
// i2, j2 and the operation, and fconstraints[r] is row r's factor.
int iconstraints[61][6];
float fconstraints[61];
// The 11 columns are the active flag, 8 state slots (a 0 ends a shorter loop) and the adjusted
// rate's i and j; rows 1..40 are used and row 0 is not.
int iloopconstraints[41][11];

}  // namespace ivale
