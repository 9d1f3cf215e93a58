// Statements of panel resource files: defines, panels with their controls,
// items, table rows and columns and graph cursors, menu bars with their
// menus and items.
#include <cctype>
#include <string>
#include <vector>

#include "platform/ui/resource_parser_internal.h"
#include "platform/ui/ui.h"

namespace ivale::ui::res::detail {
namespace {

// Pairs a statement's first word with the control kind it declares.
struct KindName {
    const char* word;
    int kind;
};
// statement scans this table in order for the line's keyword. A word that is not listed here falls
// through to the item, column, row and cursor checks.
const KindName kKinds[] = {
    {"numeric", KIND_NUMERIC}, {"string", KIND_STRING},   {"textbox", KIND_TEXTBOX},
    {"label", KIND_LABEL},     {"toggle", KIND_TOGGLE},   {"led", KIND_LED},
    {"ring", KIND_RING},       {"listbox", KIND_LISTBOX}, {"button", KIND_BUTTON},
    {"table", KIND_TABLE},     {"graph", KIND_GRAPH},     {"canvas", KIND_CANVAS},
    {"timer", KIND_TIMER},     {"decoration", KIND_DECORATION},
};

}  // namespace

// Handles one line after substitute has rewritten it, and returns false with fail's message on
// error. block_ persists across calls: 'panel' and 'menubar' open a block, 'end' closes it, and
// lines in between add to the last panel or menu bar in out_.
bool Parser::statement(const std::string& text) {
    std::string sub;
    if (!substitute(text, sub)) return false;
    // Needs 'define' followed by whitespace, so a line starting "defined" or "definex" is
    // tokenized as a normal statement instead. The whole value text goes to evalExpression
    // untokenized.
    if (sub.rfind("define", 0) == 0 && sub.size() > 6 && std::isspace(static_cast<unsigned char>(sub[6]))) {
        if (block_ != Block::Top) return fail("'define' only outside panels and menu bars");
        // define NAME = expr (blanks allowed around '=')
        std::string rest = sub.substr(sub.find("define") + 6);
        // The split is at the first '=' only, so "define A = B == 2" names A with the expression "
        // B == 2".
        size_t eq = rest.find('=');
        if (eq == std::string::npos) return fail("'define NAME = value' expected");
        std::string n = rest.substr(0, eq);
        n.erase(0, n.find_first_not_of(" \t"));
        n.erase(n.find_last_not_of(" \t") + 1);
        if (!isIdent(n)) return fail("bad name '" + n + "' in define");
        // A name can be defined only once. Its value may use any name defined on earlier lines,
        // since it is evaluated against names_.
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
    // The first token must be a bare word: quoted text or a key=value token is refused.
    if (!toks[0].key.empty() || toks[0].quoted) return fail("keyword expected at the start of the line");
    const std::string kw = toks[0].text;

    // Token k must be a bare word that is a valid identifier. On failure the message names what
    // was expected and the keyword.
    auto needName = [&](size_t k, const char* what, std::string& name) -> bool {
        if (k >= toks.size() || !toks[k].key.empty() || toks[k].quoted)
            return fail(std::string(what) + " name expected after '" + kw + "'");
        name = toks[k].text;
        if (!isIdent(name)) return fail("bad " + std::string(what) + " name '" + name + "'");
        return true;
    };
    // Takes token k as a label only when it is quoted and has no key. Only then is `has` set and k
    // moved past it.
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
        // A menu bar line takes only its name: no label and no settings.
        if (toks.size() > 2) return fail("unexpected words after the menu bar name");
        out_.menuBars.push_back(std::move(m));
        block_ = Block::MenuBar;
        return true;
    }
    // 'end' closes whichever block is open, with no check of which kind.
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
            // Items and separators go into the last menu declared in the bar.
            if (bar.menus.empty()) return fail("'" + kw + "' before any 'menu'");
            MenuItemDecl it;
            it.line = line_;
            if (kw == "separator") {
                // A separator takes no name, label or settings.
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

    // Outside any block, only define, panel and menubar lines are accepted.
    if (block_ != Block::Panel) return fail("unknown keyword '" + kw + "'");
    PanelDecl& panel = out_.panels.back();

    // Each control gets a name, an optional label and settings checked in its own kind's context.
    // hasLabel records whether a label was given, so an empty quoted label differs from none.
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
    // An item belongs to the last control declared, which must be a ring or list box. The quoted
    // label is required.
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
        // The value may be quoted or bare, but not key=value, and valueQuoted records which. So
        // `item "Fast" 2` gives label Fast, value "2" and valueQuoted false.
        if (k >= toks.size() || !toks[k].key.empty())
            return fail("item value expected after the label");
        it.value = toks[k].text;
        it.valueQuoted = toks[k].quoted;
        if (!settings(toks, k + 1, CTX_ITEM, it.settings)) return false;
        panel.controls.back().items.push_back(std::move(it));
        return true;
    }
    // Columns and rows attach to the last control, which must be a table, and cursors to the last
    // control, which must be a graph. The number must be a bare integer from 1 to 1000000, so "row
    // 0" is refused.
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
            // Rows and columns differ only in the settings context and the list they are added to.
            if (!settings(toks, k, kw == "row" ? CTX_ROW : CTX_COLUMN, rc.settings)) return false;
            (kw == "row" ? owner.rows : owner.columns).push_back(std::move(rc));
        }
        return true;
    }
    return fail("unknown control kind or keyword '" + kw + "'");
}

}  // namespace ivale::ui::res::detail
