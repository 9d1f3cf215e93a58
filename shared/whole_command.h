// How a command changes what the user has: the model and the settings, the
// trace and its grid, the files it names, the dwell lists, the fitting
// slots, what the panels' boxes show of a result.
//
// It builds its result aside: it asks, reads and computes into values of its
// own (work done in the globals a layout reaches computes an image of them
// aside, files/state_image.h), and everything the user has stays as it was.
// Then it commits the result in one step that cannot fail: the owners'
// functions take it into place without asking for memory. Then it shows it
// on the panels and tells what is to be told of it.
//
// What memory running out leaves, said in the command's own words (made
// once the memory kept for messages was let go of):
//   - while the result is built: the command was not done, and everything
//     is as it was (panels that showed the work on the way show it as it
//     was again);
//   - while it is shown: the command was done; the panels show it again,
//     shown with that memory let go of, or may still show a value from
//     before.
#pragma once

#include <new>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>

#include "platform/ui/ui.h"

namespace ivale {

enum class MemoryEnd {
    NotDone,          // everything as it was, shown as it was
    NotDoneNotShown,  // everything as it was, but a panel may show some of the work
    ShownAgain,       // the command's result, every panel showing it
    NotShown,         // the command's result, but a panel may show a value from before
};

// Runs `step`; where memory runs out in it, the memory kept for messages is
// let go of and it runs once more. 0: it ran at once; 1: it ran the second
// time; 2: it did not run to its end.
template <class Step>
int runWithMemoryLetGo(Step&& step) {
    for (int attempt = 0; attempt < 2; ++attempt) {
        try {
            step();
            return attempt;
        } catch (const std::bad_alloc&) {
            ui::letGoOfMemoryReserve();
        }
    }
    return 2;
}

// Called as each command's result is committed, when set (the tests see
// where a command's build ends).
extern void (*commandCommitted)();

// A command that shows nothing of its work before its result is committed.
struct NothingShownOnTheWay {
    void operator()() const {}
};

// The command: `build()` gives the result (an optional: nothing when the
// command was refused or cancelled, which it told itself), `commit(result)`
// takes it into place and cannot fail (it may move what it takes out of the
// result), `show()` or `show(result)` shows it, `words(end)` says
// what memory running out left. `showAsItWas()`, for a command whose build
// shows its work on the way (a fit's trials), shows everything as it was
// again when memory ended the build. Returns whether the result was taken.
template <class Build, class Commit, class Show, class Words, class ShowAsItWas = NothingShownOnTheWay>
bool runCommand(Build&& build, Commit&& commit, Show&& show, Words&& words, ShowAsItWas&& showAsItWas = {}) {
    using Result = typename std::invoke_result_t<Build&>::value_type;
    static_assert(std::is_nothrow_invocable_v<Commit&, Result&>, "a command's commit cannot fail");
    std::optional<Result> result;
    try {
        result = build();
    } catch (const std::bad_alloc&) {
        ui::letGoOfMemoryReserve();
        const bool shown = runWithMemoryLetGo(showAsItWas) < 2;
        ui::memoryMessage("! Error", [&] { return words(shown ? MemoryEnd::NotDone : MemoryEnd::NotDoneNotShown); });
        return false;
    }
    if (!result) return false;
    if (commandCommitted) commandCommitted();
    commit(*result);
    const int shown = runWithMemoryLetGo([&] {
        if constexpr (std::is_invocable_v<Show&, Result&>)
            show(*result);
        else
            show();
    });
    if (shown > 0)
        ui::memoryMessage("! Warning",
                          [&] { return words(shown == 1 ? MemoryEnd::ShownAgain : MemoryEnd::NotShown); });
    return true;
}

// What a command offers once its result was taken and shown (to save it,
// to export it): run once, not again. Memory running out in it leaves the
// result as it was taken, and is told so.
template <class Step, class Words>
void runAfterCommand(Step&& step, Words&& words) {
    try {
        step();
    } catch (const std::bad_alloc&) {
        ui::memoryMessage("! Warning", [&] { return words(MemoryEnd::ShownAgain); });
    }
}

// The usual words: "Not enough memory to <verb> <object>: it was not <done>;
// <kept>." and the words of a command done.
std::string wholeCommandWords(MemoryEnd end, const std::string& verb, const std::string& done,
                              const std::string& object, const std::string& kept);

}  // namespace ivale
