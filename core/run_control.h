// Run control: the Run and Refresh buttons, the run options and the
// stimulus-list script.
#pragma once

#include <string>

namespace ivale {

// Runs the stimulus-list script at scriptPath (without its file dialog):
// every listed protocol is read, simulated and measured, and the dose and
// response of each become the points of a new dose-response curve, shown on
// the dose-response panel with limits and seeds for the Hill fit. Returns the
// number of protocols run, or -1 when the script cannot be read (reported).
int runStimScript(const std::string& scriptPath);

}  // namespace ivale
