// Lines of a text file, one at a time. A line ends at LF, CR LF or a CR
// alone (the line end of old Macintosh files); none may
// be longer than MAX_TEXT_LINE characters, far more than any line the
// program writes or reads, nor hold a NUL byte, which no text does. Such a
// line (a file without line ends, a binary file) ends the reading at that
// line without being held whole, and the reader refuses the file, naming the
// line (whyRefused). A UTF-8 byte-order mark at the start of the file is
// not part of its first line.
#pragma once

#include <cstddef>
#include <cstdio>
#include <istream>
#include <string>

namespace ivale {

constexpr std::size_t MAX_TEXT_LINE = 65536;

class TextLines {
public:
    explicit TextLines(std::istream& in) : in_(&in) {}
    explicit TextLines(std::FILE* f) : f_(f) {}

    // The next line without its end; false at the end of the file, after a
    // read error (failed()) or at a line that is refused (refused()).
    bool next(std::string& line);
    // Number of the line last read, from 1 (the refused one after a false).
    long long number() const { return number_; }
    // Whether the line last read ended at a line end: false for a last line
    // that the end of the file cuts off (a file written whole ends its last
    // line; one cut short may end inside a number).
    bool ended() const { return ended_; }
    bool refused() const { return refusal_ != Refusal::None; }
    bool failed() const { return failed_; }
    // "line N is longer than 65536 characters", "line N holds a NUL byte,
    // which is not text"; empty when no line was refused.
    std::string whyRefused() const;

private:
    enum class Refusal { None, TooLong, NotText };
    std::istream* in_ = nullptr;
    std::FILE* f_ = nullptr;
    long long number_ = 0;
    bool ended_ = false;
    Refusal refusal_ = Refusal::None;
    bool failed_ = false;
};

}  // namespace ivale
