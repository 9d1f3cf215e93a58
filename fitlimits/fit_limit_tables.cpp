/*
 * Defines the limit tables, fixed flags, seeds and switches declared in the header. The arrays sit
 * at namespace scope, so they start zeroed: a row never set reads as lower 0, upper 0, seed 0 and
 * not fixed.
 */
#include "fitlimits/fit_limit_tables.h"

namespace ivale {

double an_hiloparameter[FIT_LIMIT_ROWS][2];
double DR_hiloparameter[FIT_LIMIT_ROWS][2];
double varsub_hiloparameter[FIT_LIMIT_ROWS][2];
double var1_hiloparameter[FIT_LIMIT_ROWS][2];
double sc_hiloparameter[FIT_LIMIT_ROWS][2];
double spec_hiloparameter[FIT_LIMIT_ROWS][2];
double wave_hiloparameter[FIT_LIMIT_ROWS][2];

int fixedvar[FIT_LIMIT_ROWS];
double fvparameters[FIT_LIMIT_ROWS];
int wave_fixedvar[FIT_LIMIT_ROWS];
double wave_fvparameters[FIT_LIMIT_ROWS];
int wave_limitcodes[FIT_LIMIT_ROWS];
int wave_fixedbyconstraint[FIT_LIMIT_ROWS];

int FITLIMITS = 0;
int FIXED = 0;
int AUTOFITPARMS = 1;
int WAVE_FITLIMITS = 1;
int WAVE_FIXED = 1;
int WAVE_AUTOFITPARMS = 0;

}  // namespace ivale
