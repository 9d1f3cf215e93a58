// Dose-response curves and their Hill fits: the dose-response panel (a table
// of points typed or handed over by the stimulus-list run) and the template
// analysis of the analysis panel (responses measured on the current trace).
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace ivale {

// Dose-response panel <-> doseresponse_conc, doseresponse_data and the Hill
// parameters with the point count.
void GetDRValues();
void SetDRValues();
// Fills the panel's 100-row table from the arrays, writes the settings and
// shows the panel.
void ShowDRPanel();

// Points of a dose-response template (one "start, stop, concentration" per
// line: the response is the mean of fp_output over samples start..stop-1) into
// the dose-response arrays; at most 99 points, lines with a concentration of
// 0 or less give none. Returns the number of points, or -1 when the file
// cannot be opened or holds a line too long (said; the points stay as they
// were).
int readDoseResponseTemplate(const std::string& path);
// The same read aside: the points (nothing for a file that cannot be
// opened or holds a line too long, said).
struct DoseResponsePoints {
    std::vector<float> conc, data;
};
std::optional<DoseResponsePoints> readDoseResponseTemplateAside(const std::string& path);
// Name of the template that goes with the current stimulus file.
std::string doseResponseTemplateName();

}  // namespace ivale
