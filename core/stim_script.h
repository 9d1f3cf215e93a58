// Stimulus-list scripts ("MULTISTIM" files): a list of stored stimulus
// protocols run one after the other, each response measured and paired with
// its dose for a dose-response curve.
//
// Layout (text, CR LF accepted):
//   line 1  begins with "MULTISTIM" (the rest of the line is ignored)
//   line 2  count [profile]  (count at most 20; profile 0 voltage, 1..6 drug,
//           1 when absent)
//   then    one stimulus file per line, relative to the script's folder; its
//           extension is replaced by ".stm"
#pragma once

#include <string>
#include <vector>

namespace ivale {

constexpr int kMaxScriptProtocols = 20;

enum class ScriptRead : int {
    Ok = 0,
    CannotOpen,      // the script file does not open
    WrongFormat,     // first line is not "MULTISTIM" or line 2 holds no count
    NegativeCount,   // a negative count: nothing is to run
};

struct StimScript {
    int count = 0;                       // protocols to run (0..20)
    int profile = 1;                     // dose profile 0..6
    std::vector<std::string> stimFiles;  // resolved paths, at most count
};

// Reads a script. Name lines beyond the count are ignored; a script with
// fewer name lines than its count lists only the lines it has.
ScriptRead readStimScript(const std::string& scriptPath, StimScript& script);

// The stimulus file named by one name line: the script's folder followed by
// the line, whose last path component gets the extension ".stm".
std::string scriptStimulusPath(const std::string& scriptPath, const std::string& nameLine);

// Dose of a protocol: the sample of largest magnitude among the first n
// samples of the dose profile (signed; the first such sample on ties).
float scriptDose(const float* profile, int n);

// Hill-fit limits and seeds derived from the last point of a curve.
struct DoseFitStart {
    double ec50Upper = 0.1, ec50LowerDR = 1e-12;
    double slopeLower = -3.0, slopeUpper = 3.0;
    double maxLower = 0.0, maxUpper = 0.0;
    double minLower = 0.0, minUpper = 0.0;
    double seedMaximum = 0.0, seedMinimum = 0.0, seedEC50 = 0.01, seedSlope = 1.0;
};

// R and C are the response and dose of the last point, first the response of
// the first point. Each limit pair is ordered lower <= upper, so inward
// (negative) responses get usable limits.
DoseFitStart doseFitStart(float lastResponse, float lastDose, float firstResponse);

}  // namespace ivale
