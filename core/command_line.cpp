// The program's command line. See command_line.h.
#include "core/command_line.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "core/file_menu.h"
#include "shared/interface_state.h"
#include "shared/parameter_commands.h"
#include "fileio/regular_file.h"
#include "platform/ui/ui.h"

#ifndef IVALE_VERSION
// This version is used when the build gives none; versionText puts it after the program name.
#define IVALE_VERSION "0.1"
#endif

namespace ivale {

namespace {

// The extension check ignores case, so "Model.MOD" counts. Any other file counts when
// paramfile::beginsWithParameterTag accepts its path.
bool isParameterFile(const std::filesystem::path& path) {
    std::string extension = path.extension().string();
    for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return extension == ".mod" || paramfile::beginsWithParameterTag(path.string());
}

}  // namespace

std::string versionText() { return std::string("Ionvale ") + IVALE_VERSION; }

std::string usageText() {
    return "Usage: Ivale [OPTION] [FILE]\n"
           "Ionvale, a workbench for kinetic models of ion channels.\n"
           "\n"
           "FILE is read at start-up: a parameter file (*.mod) in place of config.mod,\n"
           "or a data file (ABF, KDW, ATF or a text trace) after config.mod.\n"
           "\n"
           "  -h, --help     show this help and exit\n"
           "      --version  show the version and exit\n"
           "\n"
           "The options of Qt (-platform, -style and the like) are also taken.\n";
}

// Returns 0 once help or the version is printed, and -1 to go on. The first match wins: "--version
// --help" prints only the version. Anything after "--" or a null argv entry is not looked at.
int answerInformationOptions(int argc, char** argv) {
    for (int i = 1; i < argc && argv && argv[i]; ++i) {
        if (std::strcmp(argv[i], "--") == 0) break;
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::fputs(usageText().c_str(), stdout);
            return 0;
        }
        if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("%s\n", versionText().c_str());
            return 0;
        }
    }
    return -1;
}

// Returns 2 at the first bad argument, with a message on stderr. Traces: "-x" is an unknown
// option; "a b" fails on b; "-" alone is a file name; "-- -x" names "-x". A second "--" after the
// first counts as a name.
int fileFromArguments(const std::vector<std::string>& arguments, std::string& file) {
    file.clear();
    bool namesOnly = false;
    for (const std::string& argument : arguments) {
        if (!namesOnly && argument == "--") {
            namesOnly = true;
            continue;
        }
        const char* fault = nullptr;
        if (!namesOnly && argument.size() > 1 && argument[0] == '-') fault = "unknown option";
        else if (!file.empty()) fault = "only one file can be named; also named";
        else if (argument.empty()) fault = "empty file name";
        if (fault) {
            std::fprintf(stderr, "Ivale: %s '%s'\nTry 'Ivale --help'.\n", fault, argument.c_str());
            return 2;
        }
        file = argument;
    }
    return 0;
}

StartFile readParametersNamedAtStart(const std::string& path) {
    StartFile start;
    const std::string defaultFile = defaultParameterFile();
    if (path.empty()) {
        readParameterFileAt(defaultFile);
        return start;
    }
    std::error_code ec;
    const std::filesystem::path named = std::filesystem::absolute(path, ec);
    // A parameter file replaces the default one; the default is read only if the named file fails.
    if (isParameterFile(named)) {
        // A file that is not read: the start goes on as without it.
        if (!readNamedParameterFile(named.string())) readParameterFileAt(defaultFile);
        return start;
    }
    // A data file stands in for the default parameter file's question while
    // it can be opened; one that cannot is reported after that question.
    start.dataFile = named.string();
    // The default file is read now if it exists, or if the data file cannot be opened. Only
    // otherwise is askForParameters set, which defers the default file until the data file has
    // been tried.
    if (isRegularFile(defaultFile) || !opensForReading(start.dataFile))
        readParameterFileAt(defaultFile);
    else
        start.askForParameters = true;
    return start;
}

void readDataFileNamedAtStart(const StartFile& start) {
    if (start.dataFile.empty()) return;
    // The default file is read here only when the data file fails and it was deferred earlier, so
    // it is never read twice.
    if (!readDataFile(start.dataFile) && start.askForParameters) readParameterFileAt(defaultParameterFile());
}

}  // namespace ivale
