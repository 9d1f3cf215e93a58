#include "files/text_lines.h"

namespace ivale {

bool TextLines::next(std::string& line) {
    line.clear();
    if (tooLong_ || failed_) return false;
    // Holds at most MAX_TEXT_LINE characters and the CR of a CR LF.
    constexpr std::size_t hold = MAX_TEXT_LINE + 1;
    bool any = false, ended = false;
    if (in_) {
        std::streambuf* sb = in_->rdbuf();
        if (!sb || !in_->good()) return false;
        for (int c; (c = sb->sbumpc()) != std::char_traits<char>::eof();) {
            any = true;
            if (c == '\n') {
                ended = true;
                break;
            }
            if (line.size() == hold) break;
            line.push_back(char(c));
        }
        if (!ended && line.size() < hold) in_->setstate(std::ios::eofbit);
    } else if (f_) {
        for (int c; (c = std::getc(f_)) != EOF;) {
            any = true;
            if (c == '\n') {
                ended = true;
                break;
            }
            if (line.size() == hold) break;
            line.push_back(char(c));
        }
        if (!ended && std::ferror(f_)) {
            failed_ = true;
            return false;
        }
    }
    if (!any) return false;
    ++number_;
    if (!ended && line.size() == hold) {
        tooLong_ = true;
        line.clear();
        return false;
    }
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.size() > MAX_TEXT_LINE) {
        tooLong_ = true;
        line.clear();
        return false;
    }
    return true;
}

std::string TextLines::tooLongText() const {
    return "line " + std::to_string(number_) + " is longer than " + std::to_string(MAX_TEXT_LINE) + " characters";
}

}  // namespace ivale
