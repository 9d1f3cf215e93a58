// Reading and writing fit lists.
#include "files/fit_list.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fstream>

#include "fileio/file_names.h"
#include "fileio/regular_file.h"
#include "fileio/safe_write.h"
#include "fileio/text_lines.h"
#include "fileio/text_fields.h"

namespace ivale {

namespace {

// Start of the last path component (either separator of a list written on
// another system).
std::size_t componentStart(const std::string& path) {
    const auto cut = path.find_last_of("\\/");
    return cut == std::string::npos ? 0 : cut + 1;
}

// The line without its line end (CR LF or LF).
std::string chomp(std::string line) {
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    return line;
}

// `name` with the extension of its last component replaced by `extension`,
// or `extension` added when that component has none (a leading '.' starts
// no extension). Dots before the last '.' are part of the name:
// "jump.10ms.stm" keeps them.
std::string withExtension(const std::string& name, const char* extension) {
    const std::size_t start = componentStart(name);
    const std::size_t dot = name.rfind('.');
    const bool hasExtension = dot != std::string::npos && dot > start;
    return name.substr(0, hasExtension ? dot : name.size()) + extension;
}

}  // namespace

std::string fitListDataName(const std::string& line) { return nameCutAfterExtension(line); }

std::string fitListStimulusName(const std::string& line) { return withExtension(line, ".stm"); }

std::string fitListParameterName(const std::string& line) { return withExtension(fitListFileName(line), ".mod"); }

std::string fitListFileName(const std::string& name) { return name.substr(componentStart(name)); }

bool fitListGap(const FitListPair& pair) { return pair.dataLine.find_first_not_of(" \t") == std::string::npos; }

ReadResult readFitList(const std::string& path, int maxPairs, FitList& list) {
    list = FitList();
    std::ifstream in;
    openForReading(in, path);
    if (!in.is_open()) return ReadResult::fileError(100, path, errno);
    TextLines lines(in);
    auto listCut = [&] {
        return ReadResult::refused("! File error", "Fit list " + path + "\n" + lines.whyRefused() +
                                                       "; nothing was loaded.",
                                   lines.number());
    };
    std::string line, parameterLine, countLine;
    if (!lines.next(line) || line.compare(0, 4, "LIST") != 0)
        return lines.refused() ? listCut() : ReadResult::fileError(103, path);
    lines.next(parameterLine);
    lines.next(countLine);
    if (lines.refused()) return listCut();
    list.parameterLine = chomp(parameterLine);

    // The count as a number of any size (one too large for a long long is
    // held at its limit with its sign), at most maxPairs; no number is 0.
    long long count = 0;
    saturatedInteger(countLine.c_str(), 10, count);
    count = std::clamp<long long>(count, 0, maxPairs);
    for (long long n = 1; n <= count; ++n) {
        std::string stimLine;
        if (!lines.next(line)) break;   // fewer pairs than the count: the list ends
        const bool stimLineRead = lines.next(stimLine);
        if (lines.refused()) break;
        list.pairs.push_back({chomp(line), chomp(stimLine), stimLineRead});
        if (!stimLineRead) break;
    }
    if (lines.refused()) {
        list.cut = true;
        list.cutResult = listCut();
    }
    return ReadResult();
}

WriteResult writeFitList(const std::string& path, const std::string& parameterFile,
                         const std::vector<std::pair<std::string, std::string>>& pairs) {
    std::string text;
    for (const auto& [data, stim] : pairs) text += data + "\n" + stim + "\n";
    ReplacingFile out(path, "w");
    if (!out.isOpen()) return WriteResult::openFailure(out);
    // The count is that of the pairs written, so the list reads back whole.
    out.printf("LIST\n%s\n%d\n%s", parameterFile.c_str(), int(pairs.size()), text.c_str());
    return WriteResult::committed(out);
}

}  // namespace ivale
