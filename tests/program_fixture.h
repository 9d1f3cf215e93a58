// The program fixture of every test program that links the system: before
// each test the program state the parameter file carries (every global its
// registered sections reach, as GlobalsSnapshot keeps them) is kept, and
// after the test, whatever its outcome, it is put back with whatever the
// test named through keep(). A test that fails half way therefore leaves no
// state behind for the next one, and a test need not restore such globals
// by hand.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>

namespace ivale::testing {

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
