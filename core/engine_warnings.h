// Shows the warnings a computation of the engine returned, as popups in order;
// one that memory ended says what the run left (whatTheRunKept), shown as
// the message that memory ran out is (ui::memoryMessage).
#pragma once

#include "engine/warnings.h"

namespace ivale {

void showWarnings(const Warnings& warnings);

}  // namespace ivale
