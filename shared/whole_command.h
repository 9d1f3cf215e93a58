// A command that changes the model and settings as a whole, and what memory
// running out in it leaves: the state as it was, or the command's new state,
// never a mix, and a message that says which.
//
// `take` does the command up to the point where the state is the new one:
// it reads and asks aside and writes the state at its end, or writes as it
// goes and puts it back itself when memory runs out. `undo`, called when
// memory ran out in `take`, shows the state as it was again where `take`
// may have shown some of the new one (nothing to do for a command that
// shows nothing before its end). `show` puts the new state on the panels
// and tells what is to be told of it.
//
// Memory running out in `take`: the command was not done (the state as it
// was, shown again by `undo` with the memory kept for messages let go of).
// In `show`: the state is the new one; the panels show it again with that
// memory let go of, and the command was done. `words` gives the message of
// each end, made only once the memory kept for it was let go of.
#pragma once

#include <new>
#include <string>

#include "platform/ui/ui.h"

namespace ivale {

enum class MemoryEnd {
    NotDone,          // the state as it was, shown as it was
    NotDoneNotShown,  // the state as it was, but a panel may show some of the new one
    ShownAgain,       // the new state, every panel showing it
    NotShown,         // the new state, but a panel may show a value from before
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

// Returns what `take` returned (false: refused, or not done for memory).
template <class Take, class Undo, class Show, class Words>
bool runWholeCommand(Take&& take, Undo&& undo, Show&& show, Words&& words) {
    bool taken = false;
    try {
        taken = take();
    } catch (const std::bad_alloc&) {
        ui::letGoOfMemoryReserve();
        const bool shown = runWithMemoryLetGo(undo) < 2;
        ui::memoryMessage("! Error", [&] { return words(shown ? MemoryEnd::NotDone : MemoryEnd::NotDoneNotShown); });
        return false;
    }
    if (!taken) return false;
    const int shown = runWithMemoryLetGo(show);
    if (shown > 0)
        ui::memoryMessage("! Warning",
                          [&] { return words(shown == 1 ? MemoryEnd::ShownAgain : MemoryEnd::NotShown); });
    return true;
}

// The usual words: "Not enough memory to <verb> <object>: it was not <done>;
// <kept>." and the words of a command done.
std::string wholeCommandWords(MemoryEnd end, const std::string& verb, const std::string& done,
                              const std::string& object, const std::string& kept);

}  // namespace ivale
