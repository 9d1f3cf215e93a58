// The waveform fit's shared state lives with the other shared globals.
#pragma once

#include "shared/wavefit_state.h"
