/*
 * Defines the RC correction settings, the current-voltage table and the trace-correction flags,
 * each with its start value.
 */
#include "shared/rc_state.h"

namespace ivale {

float f_Rs = 1e7f;
float f_Cm = 1e-11f;
float f_Rm = 1e9f;
float f_RC_voltage = -0.1f;
float f_RC_Vreversal = 0.0f;
float f_RC_volt_corr = 1.0f;
float f_RC_cap_corr = 1.0f;
float f_Fc_corr = 100000.0f;

float f_RC_IV[2][RC_IV_CAPACITY];
// The current-voltage table starts empty.
int i_RC_numIVpts = 0;
int RSCM_IV = 0;
char IVfilename[PATH_BUFFER_SIZE];

char RC_CORRECTED = 0;
char RC_FILTERED = 0;
int AUTORSCM = 0;
int VOLTSPAIN = 2;

int VAR_POPEN_CONTROL = 0;

}  // namespace ivale
