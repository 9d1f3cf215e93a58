#include "fileio/text_lines.h"

#include <string>

namespace ivale {

namespace {

// The characters of one line from `get` (next character or EOF) into line,
// up to its end: LF, CR LF or CR alone (`peek` looks at the character after
// a CR, `skip` takes it). Stops after MAX_TEXT_LINE characters that are not
// yet the end (tooLong). Returns whether any character was read.
template <class Get, class Peek, class Skip>
bool readLine(std::string& line, bool& ended, bool& tooLong, Get get, Peek peek, Skip skip) {
    bool any = false;
    for (;;) {
        const int c = get();
        if (c == EOF) return any;
        any = true;
        if (c == '\n') break;
        if (c == '\r') {
            if (peek() == '\n') skip();
            break;
        }
        if (line.size() == MAX_TEXT_LINE) {
            tooLong = true;
            return true;
        }
        line.push_back(char(c));
    }
    ended = true;
    return true;
}

}  // namespace

bool TextLines::next(std::string& line) {
    line.clear();
    if (refused() || failed_) return false;
    bool tooLong = false, any = false, ended = false;
    if (in_) {
        if (!in_->good()) return false;
        // The buffer hands out each character as an unsigned char, or EOF.
        std::streambuf* sb = in_->rdbuf();
        any = readLine(
            line, ended, tooLong, [&] { return int(sb->sbumpc()); }, [&] { return int(sb->sgetc()); },
            [&] { sb->sbumpc(); });
        if (!any || (!ended && !tooLong)) in_->setstate(std::ios::eofbit);
    } else if (f_) {
        flockfile(f_);
        any = readLine(
            line, ended, tooLong, [&] { return getc_unlocked(f_); },
            [&] {
                const int c = getc_unlocked(f_);
                if (c != EOF) ungetc(c, f_);
                return c;
            },
            [&] { getc_unlocked(f_); });
        const bool error = std::ferror(f_) != 0;
        funlockfile(f_);
        if (error) {
            failed_ = true;
            return false;
        }
    }
    if (!any) return false;
    // A byte-order mark before the first line (editors that save UTF-8 may
    // write one) is no text of the file.
    if (number_ == 0 && line.compare(0, 3, "\xEF\xBB\xBF") == 0) line.erase(0, 3);
    ++number_;
    ended_ = ended;
    const bool nul = line.find('\0') != std::string::npos;
    if (nul || tooLong) {
        refusal_ = nul ? Refusal::NotText : Refusal::TooLong;
        line.clear();
        return false;
    }
    return true;
}

std::string TextLines::whyRefused() const {
    switch (refusal_) {
        case Refusal::None: return std::string();
        case Refusal::TooLong:
            return "line " + std::to_string(number_) + " is longer than " + std::to_string(MAX_TEXT_LINE) +
                   " characters";
        case Refusal::NotText: return "line " + std::to_string(number_) + " holds a NUL byte, which is not text";
    }
    return std::string();
}

}  // namespace ivale
