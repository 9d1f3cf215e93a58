// The program fixture of every test program that links the system: before
// each test the program state the parameter file carries (every global its
// registered sections reach, as their image keeps them) and the grid of
// the trace held are kept, and after the test, whatever its outcome, they
// are put back with whatever the test named through keep(). A test that fails half way therefore leaves no
// state behind for the next one, and a test need not restore such globals
// by hand.
//
// And the one start-up of the program that every test fixture calls
// (startProgram): the program's folder, the run time, the panels and the
// tables, as start-up leaves them before the parameter file is read.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <vector>

namespace ivale::testing {

// A panel of model.uir to load, and the global that keeps its handle.
struct PanelToLoad {
    int* handle;
    int resourceId;
};

// What a test program starts of the program.
struct ProgramStart {
    // The program's folder, where the resource files are: the build's run
    // time folder when empty.
    std::string folder{};
    // Only these panels in place of all of them (and no tables formatted):
    // the main panel, when listed first, is the parent of the others;
    // without it there is no main panel (panelHandle 0), so the settings
    // and model movers leave the globals a test sets alone.
    std::vector<PanelToLoad> onlyPanels{};
};

// Starts the program as start-up does up to the parameter file: the shared
// state at its start values, the program's folder, the run time (headless,
// unless a test installed the Qt front end before), the panels loaded
// afresh and the stimulus and results tables formatted.
::testing::AssertionResult startProgram(const ProgramStart& start = {});

// The run time alone, for the tests that use its popups and answers but no
// panel: started unless it runs already (with the panels a fixture loaded).
void startRunTime();

// A program folder of a test's own: the panel resource files (and `also`)
// copied into `folder` from the build's run time folder.
void copyProgramFiles(const std::filesystem::path& folder, std::initializer_list<const char*> also = {});

// Keeps `size` bytes at `where` as they are now, to be put back when the
// running test ends (call it before changing them). For the stores the
// parameter file does not carry: traces, tables, switches.
void keep(void* where, std::size_t size);
template <typename T>
void keep(T& global) {
    keep(&global, sizeof global);
}

// Keeps the state at each test's start and puts it back at its end.
class ProgramStateListener : public ::testing::EmptyTestEventListener {
public:
    void OnTestStart(const ::testing::TestInfo& test) override;
    void OnTestEnd(const ::testing::TestInfo& test) override;
};

// Appends the listener to GoogleTest's (the test programs' main does).
void installProgramFixture();

}  // namespace ivale::testing
