// What the subsystems add to the parameter file: the sections of its layout,
// in file order, and their steps around a read and a save. Each subsystem
// lays out its own sections beside its state and hands them in, with its
// panel steps, under their names (PARAMETER_FILE_SECTION, PARAMETER_FILE_STEP,
// from static objects, as the panel callbacks register). The one list of
// those names in file order sits beside the reader and the writer
// (parameter_file_parts.cpp); the commands take the parts on first use.
#pragma once

#include <string>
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

// A subsystem's section of the file, under the name the list orders it by.
bool registerParameterSection(const char* name, void (*lines)(paramfile::LayoutBuilder& b, int version));
// A subsystem's step around a read or a save, under its function's name.
bool registerParameterFileStep(const char* name, void (*step)());

#define PARAMETER_FILE_SECTION(name, lines) \
    [[maybe_unused]] static const bool paramfile_registered_##lines = ::ivale::registerParameterSection(name, lines)
#define PARAMETER_FILE_STEP(step) \
    [[maybe_unused]] static const bool paramfile_registered_##step = ::ivale::registerParameterFileStep(#step, step)

// What keeps the registered parts from making the file the list orders: a
// name the list orders that no subsystem registered, a part registered that
// the list does not place, a name registered twice. Empty when they fit.
std::vector<std::string> parameterFilePartFaults();

// The parts in the list's order, taken on the first use. Parts that do not
// fit the list (parameterFilePartFaults) are a fault of the build: the
// program says which and ends.
const ParameterFileParts& parameterFileParts();

namespace paramfile {

// The lines after the tag line, in file order, for version 1 to 4.
std::vector<Line> parameterLayout(int version);

}  // namespace paramfile
}  // namespace ivale
