// What the subsystems add to the parameter file: the sections of its layout,
// in file order, and their steps around a read and a save. The subsystems
// declare their sections beside their state; one explicit list puts them in
// order (registerParameterFileParts). The commands take it on first use.
#pragma once

#include <vector>

#include "files/parameter_layout.h"

namespace ivale {

struct ParameterFileParts {
    // The layout, section by section in file order.
    std::vector<paramfile::Section> sections;
    // After a file was read whole: globals that follow from what it held.
    std::vector<void (*)()> afterRead;
    // After a read, in order: the panels show the globals.
    std::vector<void (*)()> showOnPanels;
    // Before a file's text is made, in order: the panels' values into the globals.
    std::vector<void (*)()> takeFromPanels;
    // A save only: before the panels are read, and once its text is made.
    std::vector<void (*)()> beforeSave;
    std::vector<void (*)()> afterSaveText;
};

// The one list of every subsystem's part, in order. It names every
// subsystem, so it is defined on the top floor (wavefit/parameter_file_parts.cpp).
void registerParameterFileParts(ParameterFileParts& parts);

// The parts as registered: the list is called on the first use.
const ParameterFileParts& parameterFileParts();

namespace paramfile {

// The lines after the tag line, in file order, for version 1 to 4.
std::vector<Line> parameterLayout(int version);

}  // namespace paramfile
}  // namespace ivale
