// Memory running out at every allocation of a command, given as the user
// gives it (an allocation refused as by an exhausted heap,
// tests/failing_heap.h). Afterwards the program's state is the one before
// the command or the one the command gives when nothing runs out, never a
// mix; every panel shows that state; the message says which ("it was not
// ..." with the old state, "it was ..." with the new one); a command that
// was done is never told that it was ended; no message blames the file;
// and no temporary file is left beside what the command writes.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace ivale::testing {

// Every loaded panel as it shows: each control's value, text lines, list
// index and table cells, the plots of its graphs (how many, how long) and
// their axes' gains, and whether it is visible and dimmed.
std::vector<std::string> panelsShown();

struct MemoryCase {
    std::string name;
    std::function<void()> before;   // the old state, shown, and the command's answers queued
    std::function<void()> give;     // the command as the user gives it
    std::vector<std::string> notDone;   // a memory message holding one of these: the old state
    std::string done;                   // a memory message holding this: the new state
    // What the command writes beside the program's state (a file's text),
    // as it stands; and the folder where it writes, in which no hidden
    // temporary file may be left.
    std::function<std::vector<std::string>()> written = [] { return std::vector<std::string>(); };
    std::string folder;
    // Panels that show the work on the way (a fit's progress) and are left
    // out of the comparison.
    std::vector<int> panelsLeftOut;
    // Every allocation of the part that builds the result is refused in
    // turn, unless this is set: then some spread over it (for a build whose
    // bulk is a part checked allocation by allocation on its own).
    bool spreadOverTheBuild = false;
    // With malloc failing as well (the C library's own allocations), the
    // number of allocations spread over the build.
    long mallocPoints = 100;
    // A state between the old one and the new one, told by a message holding
    // one of `words`: the one the command gives after `before` (the old
    // state, and answers that stop the command part way).
    struct Partly {
        std::vector<std::string> words;
        std::function<void()> before;
    };
    std::vector<Partly> partly;
};

// Gives the command once with nothing refused, then once for each of the
// allocations it made while it built its result, that one refused, and for
// allocations spread over what it made while it showed it; then again with
// malloc failing as well, at allocations spread over both.
void checkEveryAllocation(const MemoryCase& c);

}  // namespace ivale::testing
