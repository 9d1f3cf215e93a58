// Shows the warnings a computation of the engine returned, as popups in order;
// one that memory ended says what the run left (whatTheRunKept), shown as
// the message that memory ran out is (ui::memoryMessage). In a waveform
// fit, memory that ended a trial's run ends the fit: it goes on to the fit
// command as std::bad_alloc.
#pragma once

#include "engine/warnings.h"

namespace ivale {

void showWarnings(const Warnings& warnings);

}  // namespace ivale
