// The setting table of panel resource files: which `key=value` settings
// apply where, and their values read and checked by type.
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/ui/resource_parser_internal.h"
#include "platform/ui/ui.h"
#include "fileio/text_fields.h"

namespace ivale::ui::res::detail {
namespace {

// Value types of settings. Each sets what the `settings` switch accepts and which typed field of
// Setting it fills. Int and Flag set `i`, Real sets `d`, Color sets `i`, and Enum sets `i` to the
// word's position. Text and Ident are only checked and keep their text. Any is kept as written and
// is checked later, by validateControl, against the control's kind and data type.
enum class VT { Int, Real, Flag, Color, Text, Ident, Enum, Any };

// `contexts` is a mask of K(kind) bits for controls and CTX_* bits for panels, items, rows,
// columns, cursors and menu items. An entry applies wherever `contexts & ctx` is non-zero.
struct KeySpec {
    const char* key;
    VT type;
    unsigned contexts;
    const char* words;  // Enum: words separated by '|'
};

// A name may have several entries with different contexts. For example, `mode` is snap|free on a
// cursor but normal|hot|indicator on controls, rows and columns. The first entry in table order
// whose contexts match is used. The order of an Enum's words fixes the stored index:
// validateControl reads the `type` index plus one as the data type, so those words must stay in
// the order of the TYPE_ constants.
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
    // Built once, on first use. The keys are views of the table's string literals, which last for
    // the whole program. Each vector keeps table order, which `settings` relies on when it takes
    // the first matching entry.
    static const std::unordered_map<std::string_view, std::vector<const KeySpec*>> byName = [] {
        std::unordered_map<std::string_view, std::vector<const KeySpec*>> m;
        for (const KeySpec& ks : kKeys) m[ks.key].push_back(&ks);
        return m;
    }();
    // An unknown name gets this empty list, so the caller's loop runs zero times and reports an
    // unknown setting.
    static const std::vector<const KeySpec*> none;
    auto it = byName.find(key);
    return it == byName.end() ? none : it->second;
}

struct ColorName {
    const char* word;
    int color;
};
// Named colours as 0xRRGGBB. `transparent` is 0x1000000, one above the largest RGB value, and
// plain integers are accepted up to exactly that value.
const ColorName kColors[] = {
    {"black", 0x000000},     {"white", 0xFFFFFF},     {"red", 0xFF0000},
    {"green", 0x00FF00},     {"blue", 0x0000FF},      {"yellow", 0xFFFF00},
    {"cyan", 0x00FFFF},      {"magenta", 0xFF00FF},   {"gray", 0x808080},
    {"darkgray", 0x404040},  {"lightgray", 0xC0C0C0}, {"darkblue", 0x000080},
    {"darkred", 0x800000},   {"darkgreen", 0x008000}, {"transparent", 0x1000000},
};

}  // namespace

// Reads tokens[from..] as settings for context `ctx` into `out`, stopping at the first fault.
// fail() records line_, the current logical line. A key already in `out` is refused, whatever its
// value.
bool Parser::settings(const std::vector<Token>& toks, size_t from, unsigned ctx, Settings& out) {
    for (size_t k = from; k < toks.size(); ++k) {
        const Token& t = toks[k];
        // Every remaining token must be key=value. A bare word and a quoted text each get their
        // own message.
        if (t.key.empty()) {
            if (t.quoted) return fail("unexpected text \"" + t.text + "\"");
            return fail("unexpected word '" + t.text + "' (settings are written key=value)");
        }
        const KeySpec* spec = nullptr;
        bool known = false;
        // `known` separates a name that exists only for other contexts ("does not apply here",
        // e.g. `rows` on a panel) from a name the table lacks.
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
        // try_emplace inserts an empty Setting and reports whether it was new. On a repeated key,
        // the first value stays and parsing fails.
        auto [slot, fresh] = out.try_emplace(t.key);
        if (!fresh) return fail("setting '" + t.key + "' given twice");
        Setting& s = slot->second;
        s.text = t.text;
        s.quoted = t.quoted;
        s.line = line_;
        // The setting as written, for messages (made only for one).
        auto what = [&t] { return "'" + t.key + "=" + t.text + "'"; };
        // Only Text and Any may be quoted, so width="10" is refused even though its text is a
        // valid integer.
        if (t.quoted && spec->type != VT::Text && spec->type != VT::Any)
            return fail("value of '" + t.key + "' must not be quoted");
        switch (spec->type) {
            case VT::Int:
                // Limited to the 32-bit int range, so 3000000000 fails. The copy into `d` lets
                // settingReal read Int keys too.
                if (!parseInteger(t.text, s.i) || s.i < INT32_MIN || s.i > INT32_MAX)
                    return fail("integer expected in " + what());
                s.d = static_cast<double>(s.i);
                break;
            case VT::Real:
                if (!parseReal(t.text, s.d)) return fail("number expected in " + what());
                break;
            case VT::Flag: {
                // Case is ignored, so `Yes` and `TRUE` both give 1.
                std::string w = lower(t.text);
                if (w == "1" || w == "yes" || w == "true") s.i = 1;
                else if (w == "0" || w == "no" || w == "false") s.i = 0;
                else return fail("0 or 1 expected in " + what());
                break;
            }
            case VT::Color: {
                std::string w = lower(t.text);
                bool ok = false;
                // `#` followed by exactly six hex digits. "#ff8000" is read in base 16 as
                // 0xFF8000, while "#fff" fails on its length.
                if (w.size() == 7 && w[0] == '#') {
                    ok = true;
                    for (size_t j = 1; j < 7; ++j)
                        if (!std::isxdigit(static_cast<unsigned char>(w[j]))) ok = false;
                    if (ok) saturatedInteger(w.c_str() + 1, 16, s.i);
                } else if (parseInteger(w, s.i)) {
                    ok = s.i >= 0 && s.i <= 0x1000000;
                } else {
                    // The loop does not stop at a match, but the names are distinct, so at most
                    // one matches.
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
                // Walks the '|'-separated words, counting them. With "none|width|height|both", the
                // value `Height` becomes "height" and matches at index 2. The `<=` lets the last
                // word, which has no bar after it, be compared. After that word p becomes size + 1
                // and the loop ends.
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
            // Left as text and `quoted`. validateControl decides, per control kind, whether a
            // `default` must be quoted and what it must parse as.
            case VT::Any:
                break;
        }
    }
    return true;
}

}  // namespace ivale::ui::res::detail
