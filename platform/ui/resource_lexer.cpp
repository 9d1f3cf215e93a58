// Reading of panel resource files up to statements: logical lines
// (continuations, comments), `for` loops, {expression} substitution and
// tokens.
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "platform/ui/resource_parser_internal.h"
#include "fileio/text_fields.h"
#include "fileio/text_lines.h"

namespace ivale::ui::res::detail {

// Accepts a letter or '_' first and then only letters, digits and '_', so "_a1" passes while "1a"
// and the empty string fail; the loop re-checks the first character, which the first test has
// already passed.
bool isIdent(const std::string& s) {
    if (s.empty() || !(std::isalpha(static_cast<unsigned char>(s[0])) || s[0] == '_')) return false;
    for (char c : s)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_')) return false;
    return true;
}

// Succeeds only when saturatedInteger consumes the whole text without overflow. Base 0 lets "0x1F"
// through as hex. A leading 0 not followed by x or X is read again in base 10, so "-007" becomes
// -7. A lone "0" is too short for that second reading and stays 0.
bool parseInteger(const std::string& t, long long& v) {
    if (t.empty()) return false;
    const char* end = t.c_str();
    bool overflow = false;
    v = 0;
    saturatedInteger(t.c_str(), 0, v, &end, &overflow);
    // Base 0 reads a leading 0 as octal; the format has no octal.
    if (*end == 0 && !overflow) {
        size_t digits = (t[0] == '-' || t[0] == '+') ? 1 : 0;
        if (t.size() > digits + 1 && t[digits] == '0' && t[digits + 1] != 'x' && t[digits + 1] != 'X')
            saturatedInteger(t.c_str(), 10, v);
        return true;
    }
    return false;
}

// The whole text must be consumed, must not be out of range and must be finite, so a text that
// leadingDouble reads as infinity or NaN is refused.
bool parseReal(const std::string& t, double& v) {
    if (t.empty()) return false;
    const char* end = t.c_str();
    bool outOfRange = false;
    v = 0;
    leadingDouble(t.c_str(), v, &end, &outOfRange);
    return *end == 0 && !outOfRange && std::isfinite(v);
}

std::string lower(std::string s) {
    // The cast to unsigned char keeps std::tolower away from negative char values, which it is not
    // defined for.
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Joins physical lines into logical lines and hands each to logicalLine. startLine is the first
// physical line of the logical line, so errors point to where a continued statement began. The
// panel and menu bar lists and the file-wide loop member count start again on each run.
bool Parser::run(const std::string& text) {
    out_.panels.clear();
    out_.menuBars.clear();
    std::istringstream in(text);
    TextLines lines(in);   // LF, CR LF or CR line ends
    std::string physical, logical;
    int lineNo = 0, startLine = 0;
    loopMembers_ = 0;
    while (lines.next(physical)) {
        ++lineNo;
        if (logical.empty()) startLine = lineNo;
        // Continuation: a trailing single backslash joins the next line.
        size_t end = physical.find_last_not_of(" \t");
        if (end != std::string::npos && physical[end] == '\\' &&
            (end == 0 || physical[end - 1] != '\\')) {
            logical += physical.substr(0, end);
            // The backslash is dropped and a blank takes its place, so "panel p \" followed by
            // "top=5" becomes "panel p  top=5" without fusing words.
            logical += ' ';
            continue;
        }
        logical += physical;
        line_ = startLine;
        if (!logicalLine(logical)) return false;
        logical.clear();
    }
    // A refusal by the line reader is reported at the reader's own line number, and any logical
    // line still pending is not handled.
    if (lines.refused()) return fail(lines.whyRefused(), int(lines.number()));
    // A file whose last line ends in a continuation still has its gathered text handled.
    if (!logical.empty()) {
        line_ = startLine;
        if (!logicalLine(logical)) return false;
    }
    // Blocks left open at the end of input are reported at the last line.
    line_ = lineNo;
    if (block_ == Block::Panel) return fail("panel '" + out_.panels.back().name + "' has no 'end'");
    if (block_ == Block::MenuBar)
        return fail("menu bar '" + out_.menuBars.back().name + "' has no 'end'");
    // finish runs only after the whole file has been read without error.
    return finish();
}

// Strips the comment (a '#' at the start of a word, outside quotes) and blanks.
bool Parser::logicalLine(const std::string& raw) {
    std::string s;
    bool inQuote = false;
    for (size_t i = 0; i < raw.size(); ++i) {
        char c = raw[i];
        // Inside quotes, a backslash copies the next character as well, so \" does not end the
        // text and a '#' is kept.
        if (inQuote) {
            s += c;
            if (c == '\\' && i + 1 < raw.size()) s += raw[++i];
            else if (c == '"') inQuote = false;
            continue;
        }
        if (c == '"') inQuote = true;
        // '#' starts a comment only at the start of the line or after a blank, so "a#b" keeps its
        // '#' while "top=5 #note" becomes "top=5 ".
        if (c == '#' && (i == 0 || std::isspace(static_cast<unsigned char>(raw[i - 1])))) break;
        s += c;
    }
    if (inQuote) return fail("unterminated text (missing '\"')");
    size_t a = s.find_first_not_of(" \t");
    // Blank and comment-only lines are accepted and produce nothing.
    if (a == std::string::npos) return true;
    size_t b = s.find_last_not_of(" \t");
    s = s.substr(a, b - a + 1);
    // "for" must be followed by a blank, so words such as "format=..." still go to statement; the
    // loop gets the text after "for ".
    if (s.rfind("for", 0) == 0 && s.size() > 3 && std::isspace(static_cast<unsigned char>(s[3])))
        return forLoop(s.substr(4));
    return statement(s);
}

namespace {

// Whether the range lo..hi holds more than 100001 members; its bounds may
// lie so far apart that their difference is beyond a long long.
bool rangeTooLarge(long long lo, long long hi) {
    // The unsigned subtraction gives the true difference even for bounds far apart: lo = LLONG_MIN
    // and hi = LLONG_MAX give 2^64-1, which is too large. An empty or one-member range is never
    // too large.
    return hi > lo && static_cast<unsigned long long>(hi) - static_cast<unsigned long long>(lo) > 100000ULL;
}

// The members of lo..hi (0 when hi < lo), for a range that is not too large.
unsigned long long rangeMembers(long long lo, long long hi) {
    // For example, lo = 1 and hi = 100001 give 100001 members, the most a range can have.
    return hi < lo ? 0 : static_cast<unsigned long long>(hi) - static_cast<unsigned long long>(lo) + 1;
}

// Member m of a range from lo: counted without stepping past the range's
// end, which may be the largest long long.
long long rangeMember(long long lo, unsigned long long m) {
    // The sum is made in unsigned arithmetic and is at most hi, so it fits back into a long long.
    // For example, lo = -3 and m = 5 give 2.
    return static_cast<long long>(static_cast<unsigned long long>(lo) + m);
}

}  // namespace

// `for a=LO..HI[, b=LO..HI] [if COND]: statement`
bool Parser::forLoop(const std::string& text) {
    int depth = 0;
    size_t colon = std::string::npos;
    // The header ends at the first ':' outside parentheses and braces, so the ':' of a ?: or of a
    // {x:3} width does not end it. A quote stops the search.
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '(' || c == '{') ++depth;
        else if (c == ')' || c == '}') --depth;
        else if (c == '"') break;
        else if (c == ':' && depth == 0) { colon = i; break; }
    }
    if (colon == std::string::npos) return fail("':' expected after the loop header");
    std::string header = text.substr(0, colon);
    std::string body = text.substr(colon + 1);
    size_t b0 = body.find_first_not_of(" \t");
    if (b0 == std::string::npos) return fail("nothing declared after ':'");
    body = body.substr(b0);
    if (body.rfind("for ", 0) == 0) return fail("loops cannot be nested; use two indices");

    // Split off the condition.
    std::string cond;
    {
        // The padding lets " if " match right after the ranges. For "i=1..4 if i%2", p is 7, cond
        // becomes "i%2 " and header becomes "i=1..4".
        std::string padded = " " + header + " ";
        size_t p = padded.find(" if ");
        if (p != std::string::npos) {
            cond = padded.substr(p + 4);
            header = padded.substr(1, p - 1);
        }
    }
    struct Range {
        std::string name;
        std::string lo, hi;
    };
    std::vector<Range> ranges;
    {
        std::vector<std::string> parts;
        int d = 0;
        std::string cur;
        // Splits the header on commas outside parentheses only, so a comma inside a parenthesised
        // bound does not start a new range.
        for (char c : header) {
            if (c == '(') ++d;
            if (c == ')') --d;
            if (c == ',' && d == 0) {
                parts.push_back(cur);
                cur.clear();
            } else {
                cur += c;
            }
        }
        parts.push_back(cur);
        if (parts.size() > 2) return fail("at most two loop indices");
        for (auto& p : parts) {
            size_t eq = p.find('=');
            size_t dots = p.find("..");
            if (eq == std::string::npos || dots == std::string::npos || dots < eq)
                return fail("loop range 'name=low..high' expected, found '" + p + "'");
            Range r;
            r.name = p.substr(0, eq);
            r.name.erase(0, r.name.find_first_not_of(" \t"));
            // A name made only of blanks is emptied by these erases and then fails isIdent.
            r.name.erase(r.name.find_last_not_of(" \t") + 1);
            if (!isIdent(r.name)) return fail("bad loop index name '" + r.name + "'");
            if (names_.count(r.name)) return fail("loop index '" + r.name + "' hides a defined name");
            // The bounds stay as expression text. For "b = 0..n-1", lo is " 0" and hi is "n-1".
            r.lo = p.substr(eq + 1, dots - eq - 1);
            r.hi = p.substr(dots + 2);
            ranges.push_back(r);
        }
        if (ranges.size() == 2 && ranges[0].name == ranges[1].name)
            return fail("both loop indices are named '" + ranges[0].name + "'");
    }
    std::string reason;
    long long lo0 = 0, hi0 = 0;
    // The outer bounds are evaluated once, before either index is bound. The inner bounds are
    // evaluated again for each outer member, so they may use it, as in b=a..3.
    if (!evalExpression(ranges[0].lo, names_, lo0, reason) ||
        !evalExpression(ranges[0].hi, names_, hi0, reason))
        return fail(reason);
    if (rangeTooLarge(lo0, hi0)) return fail("loop range too large");
    bool ok = true;
    // Counting members by unsigned offset lets hi be LLONG_MAX without ++ overflowing. Testing ok
    // in the loop condition ends both loops at the first failure.
    for (unsigned long long m0 = 0, members0 = rangeMembers(lo0, hi0); m0 < members0 && ok; ++m0) {
        names_[ranges[0].name] = rangeMember(lo0, m0);
        long long lo1 = 0, hi1 = 0;
        if (ranges.size() == 2) {
            if (!evalExpression(ranges[1].lo, names_, lo1, reason) ||
                !evalExpression(ranges[1].hi, names_, hi1, reason)) {
                ok = fail(reason);
                break;
            }
            if (rangeTooLarge(lo1, hi1)) {
                ok = fail("loop range too large");
                break;
            }
        }
        for (unsigned long long m1 = 0, members1 = rangeMembers(lo1, hi1); m1 < members1 && ok; ++m1) {
            // loopMembers_ adds up members across all loops of the file and is counted before the
            // condition, so members the condition drops count too.
            if (++loopMembers_ > MAX_RESOURCE_LOOP_MEMBERS) {
                ok = fail("the loops of the file expand to more than " + std::to_string(MAX_RESOURCE_LOOP_MEMBERS) +
                          " members with this one, more than a resource file declares");
                break;
            }
            if (ranges.size() == 2) names_[ranges[1].name] = rangeMember(lo1, m1);
            if (!cond.empty()) {
                long long keep = 0;
                if (!evalExpression(cond, names_, keep, reason)) {
                    ok = fail(reason);
                    break;
                }
                if (!keep) continue;
            }
            // This check runs only for a member that is reached, so an empty range or a condition
            // that is never true never reports a forbidden body.
            if (body.rfind("panel", 0) == 0 || body.rfind("menubar", 0) == 0 ||
                body.rfind("menu ", 0) == 0 || body.rfind("end", 0) == 0 ||
                body.rfind("define", 0) == 0) {
                ok = fail("a loop can only declare controls, items, rows, columns, cursors and "
                          "menu items");
                break;
            }
            // statement does the {expression} substitution for each member, so the body sees the
            // current index values.
            ok = statement(body);
        }
    }
    // Reached on success and on every failure after binding, so the indices never leak into later
    // lines.
    for (auto& r : ranges) names_.erase(r.name);
    return ok;
}

// Replaces each {expression[:width]} by its value; {{ and }} are braces.
bool Parser::substitute(const std::string& in, std::string& out) {
    out.clear();
    for (size_t i = 0; i < in.size(); ++i) {
        char c = in[i];
        // Doubled braces are checked before a single '}' is refused, so "}}" is a literal brace
        // and not an error.
        if (c == '{' && i + 1 < in.size() && in[i + 1] == '{') {
            out += '{';
            ++i;
            continue;
        }
        if (c == '}' && i + 1 < in.size() && in[i + 1] == '}') {
            out += '}';
            ++i;
            continue;
        }
        if (c == '}') return fail("'}' without '{'");
        if (c != '{') {
            // Copies the run up to the next brace in one append; i is set to next - 1 because the
            // for loop adds one.
            size_t next = i;
            while (next < in.size() && in[next] != '{' && in[next] != '}') ++next;
            out.append(in, i, next - i);
            i = next - 1;
            continue;
        }
        // The expression runs to the first '}' after the '{'.
        size_t close = in.find('}', i + 1);
        if (close == std::string::npos) return fail("'{' without '}'");
        std::string expr = in.substr(i + 1, close - i - 1);
        // A width is a trailing ":digits" whose ':' is not the one of a ?:
        // (more ':' than '?' in the braces).
        int width = 0;
        bool zero = false;
        // The width is at most three digits. "{i:03}" has one ':' and no '?', so the width is 3
        // with zero padding and i = 7 gives "007". "{a?1:2}" has equal counts and gets no width.
        // "{a?1:2:4}" gets width 4 on "a?1:2".
        size_t last = expr.rfind(':');
        if (last != std::string::npos) {
            std::string w = expr.substr(last + 1);
            bool digits = !w.empty() && w.size() <= 3;
            for (char d : w)
                if (!std::isdigit(static_cast<unsigned char>(d))) digits = false;
            size_t q = 0, k = 0;
            for (char d : expr) {
                if (d == '?') ++q;
                if (d == ':') ++k;
            }
            if (digits && k > q) {
                // Zero padding needs more than one digit, so "{i:0}" means width 0 and no padding.
                zero = w.size() > 1 && w[0] == '0';
                long long digitsValue = 0;
                saturatedInteger(w.c_str(), 10, digitsValue);
                width = int(digitsValue);
                expr = expr.substr(0, last);
            }
        }
        // Three digits allow widths up to 999; only 64 are accepted.
        if (width > 64) return fail("field width too large in '{" + expr + "}'");
        long long v = 0;
        std::string reason;
        if (!evalExpression(expr, names_, v, reason)) return fail(reason);
        // The magnitude as unsigned: the smallest long long has no positive twin.
        std::string num = std::to_string(v < 0 ? 0ULL - static_cast<unsigned long long>(v)
                                               : static_cast<unsigned long long>(v));
        std::string sign = v < 0 ? "-" : "";
        // With width 4, v = -5 gives "-005" when zero padded and "  -5" otherwise.
        if (static_cast<int>(num.size() + sign.size()) < width) {
            size_t pad = width - num.size() - sign.size();
            if (zero) num = sign + std::string(pad, '0') + num;
            else num = std::string(pad, ' ') + sign + num;
        } else {
            num = sign + num;
        }
        out += num;
        i = close;
    }
    return true;
}

// Cuts a substituted line into bare words, quoted texts and key=value tokens. Blanks separate
// tokens and are never part of a bare word or value.
bool Parser::tokenize(const std::string& in, std::vector<Token>& out) {
    out.clear();
    size_t i = 0;
    auto readQuoted = [&](std::string& dst) -> bool {
        ++i;  // opening quote
        // A backslash as the very last character is copied as it stands, and the missing closing
        // quote is then reported.
        while (i < in.size() && in[i] != '"') {
            char c = in[i];
            if (c == '\\' && i + 1 < in.size()) {
                char n = in[++i];
                switch (n) {
                    case 'n': dst += '\n'; break;
                    case 't': dst += '\t'; break;
                    case '"': dst += '"'; break;
                    case '\\': dst += '\\'; break;
                    default: return fail(std::string("unknown escape '\\") + n + "' in text");
                }
            } else {
                dst += c;
            }
            ++i;
        }
        if (i >= in.size()) return fail("unterminated text (missing '\"')");
        ++i;  // closing quote
        // A quoted text must be followed by a blank or the end of the line, so "a"b is refused.
        if (i < in.size() && !std::isspace(static_cast<unsigned char>(in[i])))
            return fail("blank expected after a quoted text");
        return true;
    };
    while (i < in.size()) {
        if (std::isspace(static_cast<unsigned char>(in[i]))) {
            ++i;
            continue;
        }
        Token t;
        if (in[i] == '"') {
            t.quoted = true;
            if (!readQuoted(t.text)) return false;
            out.push_back(t);
            continue;
        }
        std::string word;
        {
            const size_t start = i;
            // A bare word ends at a blank or at '='; a quote inside it is refused.
            while (i < in.size() && !std::isspace(static_cast<unsigned char>(in[i])) && in[i] != '=') {
                if (in[i] == '"') return fail("unexpected '\"' in '" + in.substr(start, i - start) + "'");
                ++i;
            }
            word.assign(in, start, i - start);
        }
        // "top=5" gives key "top" and text "5". A key needs a name and a value directly on both
        // sides of '=', so "=5" and "top= 5" fail.
        if (i < in.size() && in[i] == '=') {
            if (word.empty()) return fail("setting name expected before '='");
            ++i;
            t.key = word;
            if (i >= in.size() || std::isspace(static_cast<unsigned char>(in[i])))
                return fail("value expected after '" + word + "=' (no blanks around '=')");
            if (in[i] == '"') {
                t.quoted = true;
                if (!readQuoted(t.text)) return false;
            } else {
                const size_t start = i;
                // A bare value may not hold '"' or '=', so "a==b" fails on the second '='.
                while (i < in.size() && !std::isspace(static_cast<unsigned char>(in[i]))) {
                    if (in[i] == '"' || in[i] == '=')
                        return fail("unexpected '" + std::string(1, in[i]) + "' in value of '" +
                                    word + "'");
                    ++i;
                }
                t.text.assign(in, start, i - start);
            }
        } else {
            t.text = word;
        }
        out.push_back(t);
    }
    return true;
}

}  // namespace ivale::ui::res::detail
