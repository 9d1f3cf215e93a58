// The shared state of the simulation core: every model, stimulus, trace and
// setting global, with program lifetime. Include the topic header you need, or
// this one for all of them.
#pragma once

#include "core/interface_state.h"
#include "core/model_state.h"
#include "core/panels.h"
#include "core/random_numbers.h"
#include "core/sim_settings.h"
#include "core/traces.h"
