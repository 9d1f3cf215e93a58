// Stimulus-list scripts: reading, resolving names, dose search and the
// start of the Hill fit.
#include "core/stim_script.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "fileio/regular_file.h"
#include "fileio/text_lines.h"
#include "fileio/text_fields.h"

namespace ivale {
namespace {

// Drops a trailing CR (Windows-made files) and trailing blanks.
std::string trimLineEnd(std::string s) {
    while (!s.empty() && (s.back() == '\r' || s.back() == ' ' || s.back() == '\t')) s.pop_back();
    return s;
}

std::string trimLineStart(std::string s) {
    std::size_t i = 0;
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
    return s.substr(i);
}

}  // namespace

std::string scriptStimulusPath(const std::string& scriptPath, const std::string& nameLine) {
    std::filesystem::path name(trimLineStart(trimLineEnd(nameLine)));
    name.replace_extension(".stm");
    const std::filesystem::path folder = std::filesystem::path(scriptPath).parent_path();
    // The name counts from the script's folder even when it begins with '/'.
    std::string folderText = folder.string();
    std::string nameText = name.string();
    if (folderText.empty()) return nameText;
    if (folderText.back() != '/' && (nameText.empty() || nameText.front() != '/'))
        folderText += '/';
    return folderText + nameText;
}

ScriptRead readStimScript(const std::string& scriptPath, StimScript& script) {
    script = StimScript{};
    std::ifstream in;
    openForReading(in, scriptPath);
    if (!in.is_open()) return ScriptRead::CannotOpen;
    TextLines lines(in);
    std::string line;
    if (!lines.next(line) || line.compare(0, 9, "MULTISTIM") != 0)
        return ScriptRead::WrongFormat;
    if (!lines.next(line)) return ScriptRead::WrongFormat;
    // Count and profile as whole numbers of any size (one too large for a
    // long long is held at its limit with its sign), so that none wraps round
    // into another: a count below 0 ends the script, one above the limit is
    // cut to it.
    line = trimLineEnd(line);
    const char* rest = nullptr;
    long long count = 0;
    if (saturatedInteger(line.c_str(), 10, count, &rest) != Field::Ok) return ScriptRead::WrongFormat;
    long long profile = 1;
    saturatedInteger(rest, 10, profile);
    if (count < 0) return ScriptRead::NegativeCount;
    script.count = int(std::min<long long>(count, kMaxScriptProtocols));
    script.profile = int(std::clamp<long long>(profile, 0, 6));
    while (static_cast<int>(script.stimFiles.size()) < script.count && lines.next(line))
        script.stimFiles.push_back(scriptStimulusPath(scriptPath, line));
    if (lines.refused()) return ScriptRead::WrongFormat;
    return ScriptRead::Ok;
}

float scriptDose(const float* profile, int n) {
    if (n <= 0) return 0.0f;
    float m = profile[0];
    for (int k = 1; k < n; ++k)
        if (std::fabs(profile[k]) > std::fabs(m)) m = profile[k];
    return m;
}

DoseFitStart doseFitStart(float lastResponse, float lastDose, float firstResponse) {
    DoseFitStart f;
    const double r = lastResponse;
    f.maxLower = std::min(0.1 * r, 7.0 * r);
    f.maxUpper = std::max(0.1 * r, 7.0 * r);
    f.minLower = std::min(0.0, static_cast<double>(firstResponse));
    f.minUpper = std::max(0.0, static_cast<double>(firstResponse));
    f.seedMaximum = r;
    f.seedMinimum = 0.0;
    f.seedEC50 = lastDose / 2.0;
    if (f.seedEC50 == 0.0) f.seedEC50 = 0.01;
    f.seedSlope = 1.0;
    return f;
}

}  // namespace ivale
