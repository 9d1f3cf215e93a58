// Series-resistance and capacitance correction settings, the current-voltage
// table, and the trace-correction flags; plus the variance panel's sublevel
// normalisation mode. RC settings are not stored in parameter files.
#pragma once

#include "shared/interface_state.h"   // PATH_BUFFER_SIZE

namespace ivale {

constexpr int RC_IV_CAPACITY = 2048;

extern float f_Rs;             // series resistance, ohm, 1e7
extern float f_Cm;             // membrane capacitance, F, 1e-11
extern float f_Rm;             // input resistance, ohm, 1e9
extern float f_RC_voltage;     // holding potential, V, -0.1
extern float f_RC_Vreversal;   // reversal potential, V, 0.0
extern float f_RC_volt_corr;   // fraction of the voltage error to correct, 1.0
extern float f_RC_cap_corr;    // fraction of the capacitive current to correct, 1.0
extern float f_Fc_corr;        // corner of the capacitive-correction lag, Hz, 100000.0

// Current-voltage table: row 0 voltage (V), row 1 current; i_RC_numIVpts used.
extern float f_RC_IV[2][RC_IV_CAPACITY];
extern int i_RC_numIVpts;
extern int RSCM_IV;            // a table of at least 5 points was read from a file, 0
extern char IVfilename[PATH_BUFFER_SIZE];   // last table file chosen

extern char RC_CORRECTED;      // the trace has been corrected, 0
extern char RC_FILTERED;       // the trace went through the RC filter simulation, 0
extern int AUTORSCM;           // correct every read trace automatically, 0
// Input of the RC filter simulation: 2 conductance trace (pS), 0 voltage-step
// trace (mV); 2.
extern int VOLTSPAIN;

extern int VAR_POPEN_CONTROL;  // normalisation mode of the sublevel variance model, 0

}  // namespace ivale
