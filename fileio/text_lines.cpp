#include "fileio/text_lines.h"

namespace ivale {

bool TextLines::next(std::string& line) {
    line.clear();
    if (refused() || failed_) return false;
    // A line holds at most MAX_TEXT_LINE characters and the CR of a CR LF.
    constexpr std::size_t hold = MAX_TEXT_LINE + 1;
    bool tooLong = false;
    if (in_) {
        if (!in_->good()) return false;
        buffer_.resize(hold + 1);
        in_->getline(buffer_.data(), std::streamsize(buffer_.size()));
        const std::size_t got = std::size_t(in_->gcount());
        if (got == 0) return false;
        // Without failbit the line ended at its LF (counted by gcount) or at
        // the end of the file; with it, the buffer filled first.
        tooLong = in_->fail();
        const bool ended = !tooLong && !in_->eof();
        line.assign(buffer_.data(), got - (ended ? 1 : 0));
        if (tooLong) in_->clear(in_->rdstate() & ~std::ios::failbit);
    } else if (f_) {
        flockfile(f_);
        int c = EOF;
        bool any = false;
        while ((c = getc_unlocked(f_)) != EOF) {
            any = true;
            if (c == '\n') break;
            if (line.size() == hold) {
                tooLong = true;
                break;
            }
            line.push_back(char(c));
        }
        const bool error = c == EOF && std::ferror(f_);
        funlockfile(f_);
        if (error) {
            failed_ = true;
            return false;
        }
        if (!any) return false;
    } else {
        return false;
    }
    ++number_;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const bool nul = line.find('\0') != std::string::npos;
    if (nul || tooLong || line.size() > MAX_TEXT_LINE) {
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
