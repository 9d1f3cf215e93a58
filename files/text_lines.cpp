/*
 * Reads text lines one by one from a stream or a C file, dropping the LF or CR LF and counting
 * lines. A line holding a NUL byte or longer than MAX_TEXT_LINE is refused; a refused or failed
 * reader returns false on every later call, and whyRefused names the cause with the line number.
 */
#include "files/text_lines.h"

namespace ivale {

bool TextLines::next(std::string& line) {
    line.clear();
    if (refused() || failed_) return false;
    // Holds at most MAX_TEXT_LINE characters and the CR of a CR LF.
    constexpr std::size_t hold = MAX_TEXT_LINE + 1;
    bool any = false, nul = false, overflow = false;
    auto take = [&](int c) {
        any = true;
        if (c == '\n') return false;
        if (c == '\0') {
            nul = true;
            return false;
        }
        // Holding one character more lets a full-length line keep its CR; with MAX_TEXT_LINE 4,
        // "abcd\r" fits, while "abcde" gets through here and is refused at the size check below.
        if (line.size() == hold) {
            overflow = true;
            return false;
        }
        line.push_back(char(c));
        return true;
    };
    if (in_) {
        std::streambuf* sb = in_->rdbuf();
        if (!sb || !in_->good()) return false;
        int c = std::char_traits<char>::eof();
        while ((c = sb->sbumpc()) != std::char_traits<char>::eof() && take(c)) {
        }
        if (c == std::char_traits<char>::eof()) in_->setstate(std::ios::eofbit);
    } else if (f_) {
        int c = EOF;
        while ((c = std::getc(f_)) != EOF && take(c)) {
        }
        // A read error stops the reader for good; a plain end of file still returns the last line
        // read without its LF.
        if (c == EOF && std::ferror(f_)) {
            failed_ = true;
            return false;
        }
    }
    // Nothing read means end of file, so a final LF gives no extra empty line, while a lone "\n"
    // earlier gives an empty line.
    if (!any) return false;
    ++number_;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (nul || overflow || line.size() > MAX_TEXT_LINE) {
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
