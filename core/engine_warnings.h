// Shows the warnings a computation of the engine returned, as popups in order.
#pragma once

#include "engine/warnings.h"

namespace ivale {

void showWarnings(const Warnings& warnings);

}  // namespace ivale
