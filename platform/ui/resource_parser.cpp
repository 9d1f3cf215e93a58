// Parser of panel resource files: logical lines, families, settings and their
// validation, id assignment. See resource_format.md.
#include "platform/ui/resource_parser.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <set>
#include <sstream>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "fileio/regular_file_open.h"
#include "platform/ui/ui.h"

namespace ivale::ui::res {

std::string ParseError::message() const {
    if (line > 0) return file + ":" + std::to_string(line) + ": " + reason;
    return file + ": " + reason;
}

namespace {

// ------------------------------------------------------------ setting table
enum class VT { Int, Real, Flag, Color, Text, Ident, Enum, Any };

// Contexts a setting may appear in: control kinds 1..14 plus these.
constexpr unsigned CTX_PANEL = 1u << 16, CTX_ITEM = 1u << 17, CTX_COLUMN = 1u << 18,
                   CTX_ROW = 1u << 19, CTX_CURSOR = 1u << 20, CTX_MENUITEM = 1u << 21;
constexpr unsigned K(int kind) { return 1u << kind; }
constexpr unsigned CTX_CONTROLS = 0x7FFEu;  // kinds 1..14

struct KeySpec {
    const char* key;
    VT type;
    unsigned contexts;
    const char* words;  // Enum: words separated by '|'
};

const KeySpec kKeys[] = {
    {"top", VT::Int, CTX_CONTROLS | CTX_PANEL, nullptr},
    {"left", VT::Int, CTX_CONTROLS | CTX_PANEL, nullptr},
    {"width", VT::Int, CTX_CONTROLS | CTX_PANEL | CTX_COLUMN, nullptr},
    {"height", VT::Int, CTX_CONTROLS | CTX_PANEL, nullptr},
    {"callback", VT::Ident, CTX_CONTROLS | CTX_PANEL | CTX_MENUITEM, nullptr},
    {"data", VT::Int, CTX_CONTROLS | CTX_PANEL | CTX_MENUITEM, nullptr},
    {"mode", VT::Enum, CTX_CURSOR, "snap|free"},
    {"style", VT::Enum, CTX_CURSOR, "crosshair|vertical"},
    {"mode", VT::Enum, CTX_CONTROLS | CTX_COLUMN | CTX_ROW, "normal|hot|indicator"},
    {"dimmed", VT::Flag, CTX_CONTROLS | CTX_PANEL | CTX_MENUITEM, nullptr},
    {"visible", VT::Flag, CTX_CONTROLS, nullptr},
    {"textcolor", VT::Color, CTX_CONTROLS | CTX_COLUMN | CTX_ROW, nullptr},
    {"textbgcolor", VT::Color, CTX_CONTROLS | CTX_COLUMN | CTX_ROW, nullptr},
    {"labelcolor", VT::Color, CTX_CONTROLS, nullptr},
    {"framecolor", VT::Color, CTX_CONTROLS, nullptr},
    {"bold", VT::Flag, CTX_CONTROLS, nullptr},
    {"help", VT::Text, CTX_CONTROLS, nullptr},
    {"stretch", VT::Enum, CTX_CONTROLS, "none|width|height|both"},
    {"follow", VT::Enum, CTX_CONTROLS, "none|right|bottom|both"},
    {"modal", VT::Flag, CTX_PANEL, nullptr},
    {"close", VT::Ident, CTX_PANEL, nullptr},
    {"type", VT::Enum, K(KIND_NUMERIC) | K(KIND_RING) | K(KIND_LISTBOX) | K(KIND_TABLE) |
                           CTX_COLUMN | CTX_ROW, "int|uint|float|double|string"},
    {"min", VT::Real, K(KIND_NUMERIC) | K(KIND_TABLE) | CTX_COLUMN | CTX_ROW, nullptr},
    {"max", VT::Real, K(KIND_NUMERIC) | K(KIND_TABLE) | CTX_COLUMN | CTX_ROW, nullptr},
    {"precision", VT::Int, K(KIND_NUMERIC) | K(KIND_TABLE) | CTX_COLUMN | CTX_ROW, nullptr},
    {"format", VT::Enum, K(KIND_NUMERIC) | K(KIND_TABLE) | CTX_COLUMN | CTX_ROW, "decimal|scientific|engineering"},
    {"default", VT::Any, K(KIND_NUMERIC) | K(KIND_STRING) | K(KIND_TEXTBOX) | K(KIND_LABEL) |
                             K(KIND_TOGGLE) | K(KIND_LED), nullptr},
    {"maxlength", VT::Int, K(KIND_STRING), nullptr},
    {"oncolor", VT::Color, K(KIND_TOGGLE) | K(KIND_LED), nullptr},
    {"offcolor", VT::Color, K(KIND_TOGGLE) | K(KIND_LED), nullptr},
    {"index", VT::Int, K(KIND_RING) | K(KIND_LISTBOX), nullptr},
    {"checkmarks", VT::Flag, K(KIND_LISTBOX), nullptr},
    {"rows", VT::Int, K(KIND_TABLE), nullptr},
    {"columns", VT::Int, K(KIND_TABLE), nullptr},
    {"celltype", VT::Enum, K(KIND_TABLE) | CTX_COLUMN | CTX_ROW, "numeric|string"},
    {"rowlabels", VT::Flag, K(KIND_TABLE), nullptr},
    {"columnlabels", VT::Flag, K(KIND_TABLE), nullptr},
    {"gridcolor", VT::Color, K(KIND_TABLE), nullptr},
    {"rowheight", VT::Int, K(KIND_TABLE), nullptr},
    {"columnwidth", VT::Int, K(KIND_TABLE), nullptr},
    {"xname", VT::Text, K(KIND_GRAPH), nullptr},
    {"yname", VT::Text, K(KIND_GRAPH), nullptr},
    {"xmin", VT::Real, K(KIND_GRAPH), nullptr},
    {"xmax", VT::Real, K(KIND_GRAPH), nullptr},
    {"ymin", VT::Real, K(KIND_GRAPH), nullptr},
    {"ymax", VT::Real, K(KIND_GRAPH), nullptr},
    {"xscale", VT::Enum, K(KIND_GRAPH), "manual|auto"},
    {"yscale", VT::Enum, K(KIND_GRAPH), "manual|auto"},
    {"xgain", VT::Real, K(KIND_GRAPH), nullptr},
    {"xoffset", VT::Real, K(KIND_GRAPH), nullptr},
    {"ygain", VT::Real, K(KIND_GRAPH), nullptr},
    {"yoffset", VT::Real, K(KIND_GRAPH), nullptr},
    {"xprecision", VT::Int, K(KIND_GRAPH), nullptr},
    {"yprecision", VT::Int, K(KIND_GRAPH), nullptr},
    {"cursors", VT::Int, K(KIND_GRAPH), nullptr},
    {"graphcolor", VT::Color, K(KIND_GRAPH), nullptr},
    {"plotcolor", VT::Color, K(KIND_GRAPH), nullptr},
    {"pencolor", VT::Color, K(KIND_CANVAS), nullptr},
    {"fillcolor", VT::Color, K(KIND_CANVAS), nullptr},
    {"penwidth", VT::Int, K(KIND_CANVAS), nullptr},
    {"bgcolor", VT::Color, K(KIND_CANVAS), nullptr},
    {"interval", VT::Real, K(KIND_TIMER), nullptr},
    {"enabled", VT::Flag, K(KIND_TIMER) | CTX_CURSOR, nullptr},
    {"color", VT::Color, K(KIND_DECORATION) | CTX_CURSOR, nullptr},
    {"fill", VT::Color, K(KIND_DECORATION), nullptr},
    {"menubar", VT::Ident, CTX_PANEL, nullptr},
    {"backcolor", VT::Color, CTX_PANEL, nullptr},
    {"checked", VT::Flag, CTX_ITEM | CTX_MENUITEM, nullptr},
    {"key", VT::Text, CTX_MENUITEM, nullptr},
    {"x", VT::Real, CTX_CURSOR, nullptr},
    {"y", VT::Real, CTX_CURSOR, nullptr},
};

// The entries of a setting name in kKeys, in table order (a name may have
// one per context); looked up by name rather than by a scan of the table
// for each of the thousands of settings of a file.
const std::vector<const KeySpec*>& keySpecs(const std::string& key) {
    static const std::unordered_map<std::string_view, std::vector<const KeySpec*>> byName = [] {
        std::unordered_map<std::string_view, std::vector<const KeySpec*>> m;
        for (const KeySpec& ks : kKeys) m[ks.key].push_back(&ks);
        return m;
    }();
    static const std::vector<const KeySpec*> none;
    auto it = byName.find(key);
    return it == byName.end() ? none : it->second;
}

struct KindName {
    const char* word;
    int kind;
};
const KindName kKinds[] = {
    {"numeric", KIND_NUMERIC}, {"string", KIND_STRING},   {"textbox", KIND_TEXTBOX},
    {"label", KIND_LABEL},     {"toggle", KIND_TOGGLE},   {"led", KIND_LED},
    {"ring", KIND_RING},       {"listbox", KIND_LISTBOX}, {"button", KIND_BUTTON},
    {"table", KIND_TABLE},     {"graph", KIND_GRAPH},     {"canvas", KIND_CANVAS},
    {"timer", KIND_TIMER},     {"decoration", KIND_DECORATION},
};

struct ColorName {
    const char* word;
    int color;
};
const ColorName kColors[] = {
    {"black", 0x000000},     {"white", 0xFFFFFF},     {"red", 0xFF0000},
    {"green", 0x00FF00},     {"blue", 0x0000FF},      {"yellow", 0xFFFF00},
    {"cyan", 0x00FFFF},      {"magenta", 0xFF00FF},   {"gray", 0x808080},
    {"darkgray", 0x404040},  {"lightgray", 0xC0C0C0}, {"darkblue", 0x000080},
    {"darkred", 0x800000},   {"darkgreen", 0x008000}, {"transparent", 0x1000000},
};

bool isIdent(const std::string& s) {
    if (s.empty() || !(std::isalpha(static_cast<unsigned char>(s[0])) || s[0] == '_')) return false;
    for (char c : s)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_')) return false;
    return true;
}

bool parseInteger(const std::string& t, long long& v) {
    if (t.empty()) return false;
    errno = 0;
    char* end = nullptr;
    v = std::strtoll(t.c_str(), &end, 0);
    // strtoll base 0 reads a leading 0 as octal; the format has no octal.
    if (*end == 0 && errno == 0) {
        size_t digits = (t[0] == '-' || t[0] == '+') ? 1 : 0;
        if (t.size() > digits + 1 && t[digits] == '0' && t[digits + 1] != 'x' && t[digits + 1] != 'X')
            v = std::strtoll(t.c_str(), &end, 10);
        return true;
    }
    return false;
}

bool parseReal(const std::string& t, double& v) {
    if (t.empty()) return false;
    errno = 0;
    char* end = nullptr;
    v = std::strtod(t.c_str(), &end);
    return *end == 0 && errno != ERANGE && std::isfinite(v);
}

std::string lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// ------------------------------------------------------------ parser state
struct Token {
    std::string key;     // non-empty for key=value
    std::string text;    // the word, the quoted text or the value
    bool quoted = false;
};

class Parser {
public:
    Parser(const std::string& name, ResourceFile& out, ParseError& err)
        : name_(name), out_(out), err_(err) {}

    bool run(const std::string& text);

private:
    std::string name_;
    ResourceFile& out_;
    ParseError& err_;
    std::map<std::string, long long> names_;  // defines + loop indices
    int line_ = 0;
    enum class Block { Top, Panel, MenuBar } block_ = Block::Top;

    bool fail(const std::string& reason, int line = -1) {
        err_.file = name_;
        err_.line = line < 0 ? line_ : line;
        err_.reason = reason;
        err_.code = UI_ERR_BAD_FILE;
        return false;
    }

    bool logicalLine(const std::string& raw);
    bool statement(const std::string& text);
    bool substitute(const std::string& in, std::string& out);
    bool tokenize(const std::string& in, std::vector<Token>& out);
    bool forLoop(const std::string& text);
    bool settings(const std::vector<Token>& toks, size_t from, unsigned ctx, Settings& out);
    bool finish();
    bool validateControl(ControlDecl& c);
    bool checkValueText(const std::string& text, int dataType, int line, const std::string& what);
};

bool Parser::run(const std::string& text) {
    out_.panels.clear();
    out_.menuBars.clear();
    std::istringstream in(text);
    std::string physical, logical;
    int lineNo = 0, startLine = 0;
    while (std::getline(in, physical)) {
        ++lineNo;
        if (!physical.empty() && physical.back() == '\r') physical.pop_back();
        if (logical.empty()) startLine = lineNo;
        // Continuation: a trailing single backslash joins the next line.
        size_t end = physical.find_last_not_of(" \t");
        if (end != std::string::npos && physical[end] == '\\' &&
            (end == 0 || physical[end - 1] != '\\')) {
            logical += physical.substr(0, end);
            logical += ' ';
            continue;
        }
        logical += physical;
        line_ = startLine;
        if (!logicalLine(logical)) return false;
        logical.clear();
    }
    if (!logical.empty()) {
        line_ = startLine;
        if (!logicalLine(logical)) return false;
    }
    line_ = lineNo;
    if (block_ == Block::Panel) return fail("panel '" + out_.panels.back().name + "' has no 'end'");
    if (block_ == Block::MenuBar)
        return fail("menu bar '" + out_.menuBars.back().name + "' has no 'end'");
    return finish();
}

// Strips the comment (a '#' at the start of a word, outside quotes) and blanks.
bool Parser::logicalLine(const std::string& raw) {
    std::string s;
    bool inQuote = false;
    for (size_t i = 0; i < raw.size(); ++i) {
        char c = raw[i];
        if (inQuote) {
            s += c;
            if (c == '\\' && i + 1 < raw.size()) s += raw[++i];
            else if (c == '"') inQuote = false;
            continue;
        }
        if (c == '"') inQuote = true;
        if (c == '#' && (i == 0 || std::isspace(static_cast<unsigned char>(raw[i - 1])))) break;
        s += c;
    }
    if (inQuote) return fail("unterminated text (missing '\"')");
    size_t a = s.find_first_not_of(" \t");
    if (a == std::string::npos) return true;
    size_t b = s.find_last_not_of(" \t");
    s = s.substr(a, b - a + 1);
    if (s.rfind("for", 0) == 0 && s.size() > 3 && std::isspace(static_cast<unsigned char>(s[3])))
        return forLoop(s.substr(4));
    return statement(s);
}

// `for a=LO..HI[, b=LO..HI] [if COND]: statement`
bool Parser::forLoop(const std::string& text) {
    int depth = 0;
    size_t colon = std::string::npos;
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
            r.name.erase(r.name.find_last_not_of(" \t") + 1);
            if (!isIdent(r.name)) return fail("bad loop index name '" + r.name + "'");
            if (names_.count(r.name)) return fail("loop index '" + r.name + "' hides a defined name");
            r.lo = p.substr(eq + 1, dots - eq - 1);
            r.hi = p.substr(dots + 2);
            ranges.push_back(r);
        }
        if (ranges.size() == 2 && ranges[0].name == ranges[1].name)
            return fail("both loop indices are named '" + ranges[0].name + "'");
    }
    std::string reason;
    long long lo0 = 0, hi0 = 0;
    if (!evalExpression(ranges[0].lo, names_, lo0, reason) ||
        !evalExpression(ranges[0].hi, names_, hi0, reason))
        return fail(reason);
    if (hi0 - lo0 > 100000) return fail("loop range too large");
    bool ok = true;
    for (long long a = lo0; a <= hi0 && ok; ++a) {
        names_[ranges[0].name] = a;
        long long lo1 = 0, hi1 = 0;
        if (ranges.size() == 2) {
            if (!evalExpression(ranges[1].lo, names_, lo1, reason) ||
                !evalExpression(ranges[1].hi, names_, hi1, reason)) {
                ok = fail(reason);
                break;
            }
            if (hi1 - lo1 > 100000) {
                ok = fail("loop range too large");
                break;
            }
        }
        for (long long b = lo1; b <= hi1 && ok; ++b) {
            if (ranges.size() == 2) names_[ranges[1].name] = b;
            if (!cond.empty()) {
                long long keep = 0;
                if (!evalExpression(cond, names_, keep, reason)) {
                    ok = fail(reason);
                    break;
                }
                if (!keep) continue;
            }
            if (body.rfind("panel", 0) == 0 || body.rfind("menubar", 0) == 0 ||
                body.rfind("menu ", 0) == 0 || body.rfind("end", 0) == 0 ||
                body.rfind("define", 0) == 0) {
                ok = fail("a loop can only declare controls, items, rows, columns, cursors and "
                          "menu items");
                break;
            }
            ok = statement(body);
        }
    }
    for (auto& r : ranges) names_.erase(r.name);
    return ok;
}

// Replaces each {expression[:width]} by its value; {{ and }} are braces.
bool Parser::substitute(const std::string& in, std::string& out) {
    out.clear();
    for (size_t i = 0; i < in.size(); ++i) {
        char c = in[i];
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
            size_t next = i;
            while (next < in.size() && in[next] != '{' && in[next] != '}') ++next;
            out.append(in, i, next - i);
            i = next - 1;
            continue;
        }
        size_t close = in.find('}', i + 1);
        if (close == std::string::npos) return fail("'{' without '}'");
        std::string expr = in.substr(i + 1, close - i - 1);
        // A width is a trailing ":digits" whose ':' is not the one of a ?:
        // (more ':' than '?' in the braces).
        int width = 0;
        bool zero = false;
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
                zero = w.size() > 1 && w[0] == '0';
                width = std::atoi(w.c_str());
                expr = expr.substr(0, last);
            }
        }
        if (width > 64) return fail("field width too large in '{" + expr + "}'");
        long long v = 0;
        std::string reason;
        if (!evalExpression(expr, names_, v, reason)) return fail(reason);
        std::string num = std::to_string(v < 0 ? -v : v);
        std::string sign = v < 0 ? "-" : "";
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

bool Parser::tokenize(const std::string& in, std::vector<Token>& out) {
    out.clear();
    size_t i = 0;
    auto readQuoted = [&](std::string& dst) -> bool {
        ++i;  // opening quote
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
            while (i < in.size() && !std::isspace(static_cast<unsigned char>(in[i])) && in[i] != '=') {
                if (in[i] == '"') return fail("unexpected '\"' in '" + in.substr(start, i - start) + "'");
                ++i;
            }
            word.assign(in, start, i - start);
        }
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

bool Parser::settings(const std::vector<Token>& toks, size_t from, unsigned ctx, Settings& out) {
    for (size_t k = from; k < toks.size(); ++k) {
        const Token& t = toks[k];
        if (t.key.empty()) {
            if (t.quoted) return fail("unexpected text \"" + t.text + "\"");
            return fail("unexpected word '" + t.text + "' (settings are written key=value)");
        }
        const KeySpec* spec = nullptr;
        bool known = false;
        for (const KeySpec* ks : keySpecs(t.key)) {
            known = true;
            if (ks->contexts & ctx) {
                spec = ks;
                break;
            }
        }
        if (!spec) {
            if (known) return fail("setting '" + t.key + "' does not apply here");
            return fail("unknown setting '" + t.key + "'");
        }
        auto [slot, fresh] = out.try_emplace(t.key);
        if (!fresh) return fail("setting '" + t.key + "' given twice");
        Setting& s = slot->second;
        s.text = t.text;
        s.quoted = t.quoted;
        s.line = line_;
        // The setting as written, for messages (made only for one).
        auto what = [&t] { return "'" + t.key + "=" + t.text + "'"; };
        if (t.quoted && spec->type != VT::Text && spec->type != VT::Any)
            return fail("value of '" + t.key + "' must not be quoted");
        switch (spec->type) {
            case VT::Int:
                if (!parseInteger(t.text, s.i) || s.i < INT32_MIN || s.i > INT32_MAX)
                    return fail("integer expected in " + what());
                s.d = static_cast<double>(s.i);
                break;
            case VT::Real:
                if (!parseReal(t.text, s.d)) return fail("number expected in " + what());
                break;
            case VT::Flag: {
                std::string w = lower(t.text);
                if (w == "1" || w == "yes" || w == "true") s.i = 1;
                else if (w == "0" || w == "no" || w == "false") s.i = 0;
                else return fail("0 or 1 expected in " + what());
                break;
            }
            case VT::Color: {
                std::string w = lower(t.text);
                bool ok = false;
                if (w.size() == 7 && w[0] == '#') {
                    ok = true;
                    for (size_t j = 1; j < 7; ++j)
                        if (!std::isxdigit(static_cast<unsigned char>(w[j]))) ok = false;
                    if (ok) s.i = std::strtol(w.c_str() + 1, nullptr, 16);
                } else if (parseInteger(w, s.i)) {
                    ok = s.i >= 0 && s.i <= 0x1000000;
                } else {
                    for (const auto& cn : kColors)
                        if (w == cn.word) {
                            s.i = cn.color;
                            ok = true;
                        }
                }
                if (!ok) return fail("colour expected (#RRGGBB or a name) in " + what());
                break;
            }
            case VT::Text:
                if (!t.quoted) return fail("quoted text expected in " + what());
                break;
            case VT::Ident:
                if (!isIdent(t.text)) return fail("name expected in " + what());
                break;
            case VT::Enum: {
                const std::string_view words = spec->words;
                std::string w = lower(t.text);
                int idx = 0;
                bool ok = false;
                size_t p = 0;
                while (p <= words.size()) {
                    size_t bar = words.find('|', p);
                    if (bar == std::string::npos) bar = words.size();
                    if (words.substr(p, bar - p) == std::string_view(w)) {
                        ok = true;
                        break;
                    }
                    ++idx;
                    p = bar + 1;
                }
                if (!ok) return fail("one of " + std::string(words) + " expected in " + what());
                s.i = idx;
                break;
            }
            case VT::Any:
                break;
        }
    }
    return true;
}

bool Parser::statement(const std::string& text) {
    std::string sub;
    if (!substitute(text, sub)) return false;
    if (sub.rfind("define", 0) == 0 && sub.size() > 6 && std::isspace(static_cast<unsigned char>(sub[6]))) {
        if (block_ != Block::Top) return fail("'define' only outside panels and menu bars");
        // define NAME = expr (blanks allowed around '=')
        std::string rest = sub.substr(sub.find("define") + 6);
        size_t eq = rest.find('=');
        if (eq == std::string::npos) return fail("'define NAME = value' expected");
        std::string n = rest.substr(0, eq);
        n.erase(0, n.find_first_not_of(" \t"));
        n.erase(n.find_last_not_of(" \t") + 1);
        if (!isIdent(n)) return fail("bad name '" + n + "' in define");
        if (names_.count(n)) return fail("duplicate identifier '" + n + "'");
        long long v = 0;
        std::string reason;
        if (!evalExpression(rest.substr(eq + 1), names_, v, reason)) return fail(reason);
        names_[n] = v;
        return true;
    }

    std::vector<Token> toks;
    if (!tokenize(sub, toks)) return false;
    if (toks.empty()) return true;
    if (!toks[0].key.empty() || toks[0].quoted) return fail("keyword expected at the start of the line");
    const std::string kw = toks[0].text;

    auto needName = [&](size_t k, const char* what, std::string& name) -> bool {
        if (k >= toks.size() || !toks[k].key.empty() || toks[k].quoted)
            return fail(std::string(what) + " name expected after '" + kw + "'");
        name = toks[k].text;
        if (!isIdent(name)) return fail("bad " + std::string(what) + " name '" + name + "'");
        return true;
    };
    auto optLabel = [&](size_t& k, std::string& label, bool& has) {
        if (k < toks.size() && toks[k].quoted && toks[k].key.empty()) {
            label = toks[k].text;
            has = true;
            ++k;
        }
    };

    if (kw == "panel") {
        if (block_ != Block::Top) return fail("'panel' inside another block (missing 'end')");
        PanelDecl p;
        p.line = line_;
        if (!needName(1, "panel", p.name)) return false;
        size_t k = 2;
        bool has = false;
        optLabel(k, p.title, has);
        if (!settings(toks, k, CTX_PANEL, p.settings)) return false;
        out_.panels.push_back(std::move(p));
        block_ = Block::Panel;
        return true;
    }
    if (kw == "menubar") {
        if (block_ != Block::Top) return fail("'menubar' inside another block (missing 'end')");
        MenuBarDecl m;
        m.line = line_;
        if (!needName(1, "menu bar", m.name)) return false;
        if (toks.size() > 2) return fail("unexpected words after the menu bar name");
        out_.menuBars.push_back(std::move(m));
        block_ = Block::MenuBar;
        return true;
    }
    if (kw == "end") {
        if (block_ == Block::Top) return fail("'end' without 'panel' or 'menubar'");
        if (toks.size() > 1) return fail("unexpected words after 'end'");
        block_ = Block::Top;
        return true;
    }

    if (block_ == Block::MenuBar) {
        MenuBarDecl& bar = out_.menuBars.back();
        if (kw == "menu") {
            MenuDecl m;
            m.line = line_;
            if (!needName(1, "menu", m.name)) return false;
            size_t k = 2;
            bool has = false;
            optLabel(k, m.label, has);
            if (k < toks.size()) return fail("unexpected words after the menu label");
            bar.menus.push_back(std::move(m));
            return true;
        }
        if (kw == "item" || kw == "separator") {
            if (bar.menus.empty()) return fail("'" + kw + "' before any 'menu'");
            MenuItemDecl it;
            it.line = line_;
            if (kw == "separator") {
                it.separator = true;
                if (toks.size() > 1) return fail("unexpected words after 'separator'");
            } else {
                if (!needName(1, "menu item", it.name)) return false;
                size_t k = 2;
                bool has = false;
                optLabel(k, it.label, has);
                if (!settings(toks, k, CTX_MENUITEM, it.settings)) return false;
            }
            bar.menus.back().items.push_back(std::move(it));
            return true;
        }
        return fail("unknown keyword '" + kw + "' in a menu bar");
    }

    if (block_ != Block::Panel) return fail("unknown keyword '" + kw + "'");
    PanelDecl& panel = out_.panels.back();

    for (const auto& kn : kKinds) {
        if (kw != kn.word) continue;
        ControlDecl c;
        c.kind = kn.kind;
        c.line = line_;
        if (!needName(1, "control", c.name)) return false;
        size_t k = 2;
        optLabel(k, c.label, c.hasLabel);
        if (!settings(toks, k, K(c.kind), c.settings)) return false;
        panel.controls.push_back(std::move(c));
        return true;
    }
    if (kw == "item") {
        if (panel.controls.empty() || (panel.controls.back().kind != KIND_RING &&
                                       panel.controls.back().kind != KIND_LISTBOX))
            return fail("'item' without a ring or list box before it");
        ItemDecl it;
        it.line = line_;
        size_t k = 1;
        bool has = false;
        optLabel(k, it.label, has);
        if (!has) return fail("item label (quoted text) expected");
        if (k >= toks.size() || !toks[k].key.empty())
            return fail("item value expected after the label");
        it.value = toks[k].text;
        it.valueQuoted = toks[k].quoted;
        if (!settings(toks, k + 1, CTX_ITEM, it.settings)) return false;
        panel.controls.back().items.push_back(std::move(it));
        return true;
    }
    if (kw == "column" || kw == "row" || kw == "cursor") {
        const bool isCursor = kw == "cursor";
        if (panel.controls.empty() ||
            panel.controls.back().kind != (isCursor ? KIND_GRAPH : KIND_TABLE))
            return fail("'" + kw + "' without a " + (isCursor ? "graph" : "table") + " before it");
        long long n = 0;
        if (toks.size() < 2 || !toks[1].key.empty() || toks[1].quoted ||
            !parseInteger(toks[1].text, n) || n < 1 || n > 1000000)
            return fail(kw + " number (from 1) expected");
        size_t k = 2;
        ControlDecl& owner = panel.controls.back();
        if (isCursor) {
            CursorDecl cd;
            cd.index = static_cast<int>(n);
            cd.line = line_;
            if (!settings(toks, k, CTX_CURSOR, cd.settings)) return false;
            owner.cursors.push_back(std::move(cd));
        } else {
            RowColDecl rc;
            rc.index = static_cast<int>(n);
            rc.line = line_;
            optLabel(k, rc.label, rc.hasLabel);
            if (!settings(toks, k, kw == "row" ? CTX_ROW : CTX_COLUMN, rc.settings)) return false;
            (kw == "row" ? owner.rows : owner.columns).push_back(std::move(rc));
        }
        return true;
    }
    return fail("unknown control kind or keyword '" + kw + "'");
}

bool Parser::checkValueText(const std::string& text, int dataType, int line, const std::string& what) {
    long long i = 0;
    double d = 0;
    switch (dataType) {
        case TYPE_INT:
            if (!parseInteger(text, i) || i < INT32_MIN || i > INT32_MAX)
                return fail(what + ": integer expected, found '" + text + "'", line);
            return true;
        case TYPE_UINT:
            if (!parseInteger(text, i) || i < 0 || i > UINT32_MAX)
                return fail(what + ": unsigned integer expected, found '" + text + "'", line);
            return true;
        case TYPE_FLOAT:
        case TYPE_DOUBLE:
            if (!parseReal(text, d)) return fail(what + ": number expected, found '" + text + "'", line);
            return true;
        default:
            return true;
    }
}

bool Parser::validateControl(ControlDecl& c) {
    const Settings& s = c.settings;
    auto dataTypeOf = [](const Settings& st, int fallback) {
        auto it = st.find("type");
        return it == st.end() ? fallback : static_cast<int>(it->second.i) + 1;
    };
    const std::string who = "control '" + c.name + "'";
    if (c.kind == KIND_NUMERIC) {
        int dt = dataTypeOf(s, TYPE_DOUBLE);
        if (dt == TYPE_STRING) return fail(who + ": a numeric control cannot hold text", c.line);
        if (auto it = s.find("default"); it != s.end()) {
            if (it->second.quoted) return fail(who + ": default must be a number", c.line);
            if (!checkValueText(it->second.text, dt, c.line, who + " default")) return false;
        }
        for (const char* key : {"min", "max"}) {
            auto it = s.find(key);
            if (it == s.end()) continue;
            if ((dt == TYPE_INT || dt == TYPE_UINT) &&
                !checkValueText(it->second.text, dt, c.line, who + " " + key))
                return false;
        }
        if (hasSetting(s, "min") && hasSetting(s, "max") &&
            settingReal(s, "min", 0) > settingReal(s, "max", 0))
            return fail(who + ": min is above max", c.line);
    }
    if (c.kind == KIND_TOGGLE || c.kind == KIND_LED) {
        if (auto it = s.find("default"); it != s.end()) {
            if (it->second.text != "0" && it->second.text != "1")
                return fail(who + ": default must be 0 or 1", c.line);
        }
    }
    if (c.kind == KIND_STRING || c.kind == KIND_TEXTBOX || c.kind == KIND_LABEL) {
        if (auto it = s.find("default"); it != s.end() && !it->second.quoted)
            return fail(who + ": default must be a quoted text", c.line);
    }
    if (c.kind == KIND_RING || c.kind == KIND_LISTBOX) {
        int dt = dataTypeOf(s, TYPE_INT);
        if (dt == TYPE_UINT || dt == TYPE_FLOAT) dt = dt == TYPE_UINT ? TYPE_INT : TYPE_DOUBLE;
        for (auto& it : c.items) {
            if (dt == TYPE_STRING) {
                if (!it.valueQuoted)
                    return fail("item value must be a quoted text (the list holds text)", it.line);
            } else {
                if (it.valueQuoted) return fail("item value must be a number", it.line);
                if (!checkValueText(it.value, dt, it.line, "item value")) return false;
            }
        }
        int idx = settingInt(s, "index", 0);
        if (idx < 0 || (idx > 0 && idx >= static_cast<int>(c.items.size())))
            return fail(who + ": index " + std::to_string(idx) + " is not an item", c.line);
    }
    if (c.kind == KIND_TABLE) {
        int rows = settingInt(s, "rows", 0), cols = settingInt(s, "columns", 0);
        if (rows < 0 || cols < 0 || rows > 1000000 || cols > 10000)
            return fail(who + ": bad number of rows or columns", c.line);
        if (dataTypeOf(s, TYPE_DOUBLE) == TYPE_STRING)
            return fail(who + ": use celltype=string for text cells", c.line);
        for (auto& r : c.rows)
            if (r.index > rows)
                return fail("row " + std::to_string(r.index) + " is beyond the table's " +
                                std::to_string(rows) + " rows", r.line);
        for (auto& col : c.columns)
            if (col.index > cols)
                return fail("column " + std::to_string(col.index) + " is beyond the table's " +
                                std::to_string(cols) + " columns", col.line);
        for (auto* list : {&c.rows, &c.columns})
            for (auto& rc : *list)
                if (dataTypeOf(rc.settings, TYPE_DOUBLE) == TYPE_STRING)
                    return fail("use celltype=string for text cells", rc.line);
    }
    if (c.kind == KIND_GRAPH) {
        int n = settingInt(s, "cursors", 0);
        if (n < 0 || n > 9) return fail(who + ": a graph has 0 to 9 cursors", c.line);
        std::set<int> seen;
        for (auto& cd : c.cursors) {
            if (cd.index > n)
                return fail("cursor " + std::to_string(cd.index) + " but the graph has " +
                                std::to_string(n) + " cursors", cd.line);
            if (!seen.insert(cd.index).second)
                return fail("cursor " + std::to_string(cd.index) + " declared twice", cd.line);
        }
    }
    if (c.kind == KIND_TIMER) {
        if (hasSetting(s, "interval") && settingReal(s, "interval", 1) <= 0)
            return fail(who + ": interval must be positive", c.line);
    }
    for (const char* key : {"width", "height"})
        if (hasSetting(s, key) && settingInt(s, key, 0) < 0)
            return fail(who + ": negative " + key, c.line);
    return true;
}

bool Parser::finish() {
    // Menu bars referenced by panels.
    for (auto& p : out_.panels) {
        auto it = p.settings.find("menubar");
        if (it == p.settings.end()) continue;
        for (size_t m = 0; m < out_.menuBars.size(); ++m)
            if (out_.menuBars[m].name == it->second.text) p.menuBarIndex = static_cast<int>(m);
        if (p.menuBarIndex < 0)
            return fail("panel '" + p.name + "' names menu bar '" + it->second.text +
                            "' that the file does not declare", p.line);
    }
    // Ids and the uniqueness of every generated name.
    std::set<std::string> used;
    auto claim = [&](const std::string& name, int line) {
        if (!used.insert(name).second) return fail("duplicate identifier '" + name + "'", line);
        return true;
    };
    int ctrlId = 2;
    for (size_t i = 0; i < out_.panels.size(); ++i) {
        PanelDecl& p = out_.panels[i];
        p.id = static_cast<int>(i) + 1;
        if (!claim(p.name, p.line)) return false;
        if (auto it = p.settings.find("close"); it != p.settings.end()) {
            const auto& named = it->second.text;
            const bool found = std::any_of(p.controls.begin(), p.controls.end(),
                                           [&](const ControlDecl& c) { return c.name == named; });
            if (!found)
                return fail("panel '" + p.name + "' closes by control '" + named + "' that it does not declare",
                            p.line);
        }
        for (auto& c : p.controls) {
            c.id = ctrlId++;
            if (!claim(p.name + "_" + c.name, c.line)) return false;
            if (!validateControl(c)) return false;
        }
    }
    int itemId = 2;
    for (size_t b = 0; b < out_.menuBars.size(); ++b) {
        MenuBarDecl& bar = out_.menuBars[b];
        bar.id = static_cast<int>(b) + 1;
        if (!claim(bar.name, bar.line)) return false;
        for (auto& m : bar.menus) {
            m.id = itemId++;
            if (!claim(bar.name + "_" + m.name, m.line)) return false;
            for (auto& it : m.items) {
                if (it.separator) continue;
                it.id = itemId++;
                if (!claim(bar.name + "_" + m.name + "_" + it.name, it.line)) return false;
            }
        }
    }
    return true;
}

}  // namespace

bool parseResourceText(const std::string& text, const std::string& displayName, ResourceFile& out,
                       ParseError& error) {
    out.path = displayName;
    Parser p(displayName, out, error);
    return p.run(text);
}

bool parseResourceFile(const std::string& path, ResourceFile& out, ParseError& error) {
    auto refuse = [&](const std::string& reason, int code) {
        error.file = path;
        error.line = 0;
        error.reason = reason;
        error.code = code;
        return false;
    };
    // A regular file only: a named pipe would block the start for ever, and
    // a device could be read without end.
    std::string why;
    const int fd = openRegularDescriptor(path.c_str(), O_RDONLY, why);
    if (fd < 0) return refuse("cannot open the resource file (" + why + ")", UI_ERR_FILE_NOT_FOUND);
    std::string text;
    std::vector<char> chunk(1 << 16);
    for (;;) {
        const ssize_t n = ::read(fd, chunk.data(), chunk.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            const std::string reason = std::strerror(errno);
            ::close(fd);
            return refuse("cannot read the resource file (" + reason + ")", UI_ERR_FILE_NOT_FOUND);
        }
        if (n == 0) break;
        // Resource files are text: a zero byte ends the read at once (a file
        // of zeros is not read to its end).
        if (std::memchr(chunk.data(), '\0', std::size_t(n))) {
            ::close(fd);
            return refuse("holds a zero byte, so it is not a resource file (those are text)", UI_ERR_BAD_FILE);
        }
        text.append(chunk.data(), std::size_t(n));
    }
    ::close(fd);
    if (!parseResourceText(text, path, out, error)) return false;
    if (out.panels.empty())
        return refuse("declares no panels, so it is not a resource file of the program", UI_ERR_BAD_FILE);
    return true;
}

std::vector<GeneratedId> generatedIds(const ResourceFile& file) {
    std::vector<GeneratedId> ids;
    for (const auto& p : file.panels) {
        ids.push_back({p.name, p.id, "panel \"" + p.title + "\""});
        for (const auto& c : p.controls) ids.push_back({p.name + "_" + c.name, c.id, ""});
    }
    for (const auto& bar : file.menuBars) {
        ids.push_back({bar.name, bar.id, "menu bar"});
        for (const auto& m : bar.menus) {
            ids.push_back({bar.name + "_" + m.name, m.id, ""});
            for (const auto& it : m.items)
                if (!it.separator) ids.push_back({bar.name + "_" + m.name + "_" + it.name, it.id, ""});
        }
    }
    return ids;
}

std::string generateHeader(const ResourceFile& file, const std::string& sourceName) {
    std::ostringstream h;
    h << "// Generated by uirgen from " << sourceName << "; do not edit.\n";
    h << "// Panel, control, menu bar and menu item ids (see platform/ui/resource_format.md).\n";
    h << "#pragma once\n\n";
    for (const auto& id : generatedIds(file)) {
        h << "constexpr int " << id.name << " = " << id.value << ";";
        if (!id.comment.empty()) {
            std::string c = id.comment;
            for (char& ch : c)
                if (ch == '\n' || ch == '\r') ch = ' ';
            h << "  // " << c;
        }
        h << "\n";
    }
    return h.str();
}

std::string headerNameFor(const std::string& resourceFileName) {
    std::string base = resourceFileName;
    size_t slash = base.find_last_of('/');
    if (slash != std::string::npos) base = base.substr(slash + 1);
    size_t dot = base.find_last_of('.');
    std::string stem = dot == std::string::npos ? base : base.substr(0, dot);
    return lower(stem) + "_uir.h";
}

bool hasSetting(const Settings& s, const std::string& key) { return s.count(key) != 0; }

int settingInt(const Settings& s, const std::string& key, int fallback) {
    auto it = s.find(key);
    return it == s.end() ? fallback : static_cast<int>(it->second.i);
}

double settingReal(const Settings& s, const std::string& key, double fallback) {
    auto it = s.find(key);
    return it == s.end() ? fallback : it->second.d;
}

std::string settingText(const Settings& s, const std::string& key, const std::string& fallback) {
    auto it = s.find(key);
    return it == s.end() ? fallback : it->second.text;
}

}  // namespace ivale::ui::res
