/*
 * Defines the commit hook, which stays null until set, and turns a MemoryEnd into the message a
 * command shows, built from its verb, object, done and kept phrases.
 */
#include "shared/whole_command.h"

namespace ivale {

void (*commandCommitted)() = nullptr;

std::string wholeCommandWords(MemoryEnd end, const std::string& verb, const std::string& done,
                              const std::string& object, const std::string& kept) {
    switch (end) {
        case MemoryEnd::NotDone:
            // For example, verb "read", object "the file", done "read" and kept "the trace is as
            // it was" give "Not enough memory to read the file: it was not read; the trace is as
            // it was."
            return "Not enough memory to " + verb + " " + object + ": it was not " + done + "; " + kept + ".";
        case MemoryEnd::NotDoneNotShown:
            return "Not enough memory to " + verb + " " + object + ": it was not " + done + ", and " + kept +
                   ", but a panel may still show a value of it. Save your work.";
        case MemoryEnd::ShownAgain:
            return "Memory ran short while " + object + " was shown: it was " + done +
                   ", and the panels show it. Save your work.";
        case MemoryEnd::NotShown:
            return "Not enough memory to show " + object + " on every panel: it was " + done +
                   ", but a panel may still show a value from before it. Save your work.";
    }
    // Reached only for a value outside the four enumerators, which gives an empty message.
    return std::string();
}

}  // namespace ivale
