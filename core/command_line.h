// The program's command line: `Ivale [FILE]`, where FILE is a parameter file
// or a data file to read at start-up, and the options --help and --version.
#pragma once

#include <string>
#include <vector>

namespace ivale {

// Answers --help (-h) and --version before anything else starts (no display
// is needed): prints the text on standard output and returns 0. Returns -1
// when neither was asked for.
int answerInformationOptions(int argc, char** argv);

// The arguments left after the front end took its own (Qt's -platform and
// the like): at most one file name, "--" before a name that begins with "-".
// Returns 0 with `file` set (empty when none was named), or 2 after printing
// the fault and a hint on standard error.
int fileFromArguments(const std::vector<std::string>& arguments, std::string& file);

// "Ionvale <version>".
std::string versionText();
std::string usageText();

// Start-up's read of the file named on the command line, in place of the
// default parameter file's question: a parameter file (named *.mod, or
// beginning with a parameter-file tag) is read instead of "config.mod"; a
// data file is read once the main window is shown (readDataFileNamedAtStart),
// after "config.mod", which is then read only when it is there. A file that
// cannot be read gets the File menu's message and the program starts as
// without it: the questions of a start without it come first, the message
// after them.
struct StartFile {
    std::string dataFile;            // the data file to read over the main window ("" for none)
    bool askForParameters = false;   // no parameter file was read or asked for: ask when the data file is not read
};
StartFile readParametersNamedAtStart(const std::string& path);
void readDataFileNamedAtStart(const StartFile& start);

}  // namespace ivale
