// What a file reader hands back besides the data it read: whether it read
// the file and, when not, why, in the words the program shows. Readers read
// into scratch and return this; the command that asked for the file shows it
// (showReadResult) and puts the data in place only when the file was read,
// so that a refused file changes nothing the user had.
#pragma once

#include <string>
#include <vector>

namespace ivale {

// A popup to show: its title and text.
struct ReadMessage {
    std::string title;
    std::string text;
};

struct ReadResult {
    bool ok = true;
    // Why the file was not read: a popup, or a file-error code shown through
    // io_error (a file that does not open, an unknown file tag); neither for
    // a read the user cancelled.
    ReadMessage refusal;
    int ioErrorCode = 0;
    std::string path;            // the file the result is about
    int systemError = 0;         // errno of a failed open, 0 when none
    std::string why;             // what is wrong with the file, when it is said (the reason shown)
    // Lines of the file found damaged (from 1), where the format has lines.
    std::vector<long long> damagedLines;
    // Messages about a read that went ahead (only the first values of a file
    // longer than a trace read, firstItemsOnly), shown when the file was read.
    std::vector<ReadMessage> notes;

    explicit operator bool() const { return ok; }
    // Why a file-error code came about, for the second line of its report.
    std::string reason() const;
    // Whether there is anything to show for a read that was not made.
    bool said() const { return !refusal.text.empty() || ioErrorCode != 0; }

    // A refusal shown as a popup; `line` (when above 0) is the damaged line.
    static ReadResult refused(const std::string& title, const std::string& text, long long line = 0);
    // A refusal shown through io_error(code), for the file at path. A
    // system error ENOMEM (the C library had no memory to open the file) is
    // no refusal: it throws std::bad_alloc, as memory running out does.
    static ReadResult fileError(int code, const std::string& path, int systemError = 0);
    // The user cancelled: nothing was read and there is nothing to say.
    static ReadResult cancelled();

    // Adds a note; returns *this.
    ReadResult& note(const std::string& title, const std::string& text);
    // Takes the notes of another result (in front of its own).
    ReadResult& withNotes(const std::vector<ReadMessage>& earlier);
};

// The note of a read that took only the first `kept` items of a file that
// holds more than its destination takes: "The binary file holds more than
// 1000 samples, the most this trace holds: only its first 1000 were read."
// (`file` "text file" or "binary file", `items` "values", "samples" or
// "pairs", `holder` what takes them and its verb: "this trace holds").
ReadMessage firstItemsOnly(const std::string& file, const std::string& items, long long kept,
                           const std::string& holder);

// The text of a warning about damaged lines of a file that was read:
// `before` + "one line is" or "N lines are" + `after`, then one line of
// `damaged` each (the first 20, then how many more).
std::string damagedLinesText(const std::string& before, const std::string& after,
                             const std::vector<std::string>& damaged);

}  // namespace ivale
