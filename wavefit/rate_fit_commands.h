// The commands of the rate fit (FxnStartFitButton, FxnOneStep) and the check
// that a rate fit can start.
#pragma once

#include <string>

namespace ivale {

// Why a rate fit cannot start with the model and settings as they stand, in
// one text that names what to change; "" when it can. It cannot when every
// rate is held fixed, when limits are in use and a free rate lies outside
// its limits or they are the wrong way round (the fit starts from the
// model's rates), or when a rate constraint gives no rate or a loop
// constraint cannot be balanced with the model's rates. Fills the free
// variables of the fit (collectFreeRates).
std::string rateFitStartProblem();

}  // namespace ivale
