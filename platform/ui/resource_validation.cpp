// Checks of a parsed panel resource file as a whole: control values against
// their types and ranges, menu bars named by panels, and the ids given to
// panels, controls, menu bars and menu items (every generated name unique).
#include <algorithm>
#include <cstdint>
#include <set>
#include <string>

#include "platform/ui/resource_parser_internal.h"
#include "platform/ui/ui.h"

namespace ivale::ui::res::detail {

// Checks a value's text against a data type. INT must fit in 32-bit signed and UINT in
// 0..UINT32_MAX, while FLOAT and DOUBLE need a finite real. Any other type, string included,
// passes. The line is passed in because this runs from finish(), after line_ has moved past the
// value.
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

// Checks one control's settings, items, rows, columns and cursors against its kind. `type` is
// stored as an enum index, so dataTypeOf adds one and uses `fallback` when the setting is absent.
bool Parser::validateControl(ControlDecl& c) {
    const Settings& s = c.settings;
    auto dataTypeOf = [](const Settings& st, int fallback) {
        auto it = st.find("type");
        return it == st.end() ? fallback : static_cast<int>(it->second.i) + 1;
    };
    const std::string who = "control '" + c.name + "'";
    // A numeric control defaults to double and may not hold text. Its default must be unquoted and
    // parse as its data type.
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
            // min and max were already read as reals. For int and uint types they must also be
            // whole numbers in range, so min=1.5 with type=int fails.
            if ((dt == TYPE_INT || dt == TYPE_UINT) &&
                !checkValueText(it->second.text, dt, c.line, who + " " + key))
                return false;
        }
        // Compared as reals: min equal to max passes.
        if (hasSetting(s, "min") && hasSetting(s, "max") &&
            settingReal(s, "min", 0) > settingReal(s, "max", 0))
            return fail(who + ": min is above max", c.line);
    }
    if (c.kind == KIND_TOGGLE || c.kind == KIND_LED) {
        if (auto it = s.find("default"); it != s.end()) {
            // The raw text is compared exactly, so `true` or `01` is refused although a Flag
            // setting would accept it.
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
        // Lists default to int. Item values of a uint list are checked as int and those of a float
        // list as double.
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
        // The index defaults to 0 and 0 is always accepted, even with no items. With 3 items, 0..2
        // pass and 3 fails.
        if (idx < 0 || (idx > 0 && idx >= static_cast<int>(c.items.size())))
            return fail(who + ": index " + std::to_string(idx) + " is not an item", c.line);
    }
    if (c.kind == KIND_TABLE) {
        int rows = settingInt(s, "rows", 0), cols = settingInt(s, "columns", 0);
        // A row count above 1000000 or a column count above 10000 is refused, as is any negative
        // count.
        if (rows < 0 || cols < 0 || rows > 1000000 || cols > 10000)
            return fail(who + ": bad number of rows or columns", c.line);
        // Text cells are chosen with `celltype`, so `type=string` is refused on the table and on
        // each of its rows and columns.
        if (dataTypeOf(s, TYPE_DOUBLE) == TYPE_STRING)
            return fail(who + ": use celltype=string for text cells", c.line);
        // The 1-based row and column indices may not exceed the declared counts. With rows=4, `row
        // 5` fails.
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
        // 0 to 9 cursors. Each declared cursor index must be at most that count and appear once.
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
        // Only checked when given; the fallback of 1 is never used here.
        if (hasSetting(s, "interval") && settingReal(s, "interval", 1) <= 0)
            return fail(who + ": interval must be positive", c.line);
    }
    for (const char* key : {"width", "height"})
        if (hasSetting(s, key) && settingInt(s, key, 0) < 0)
            return fail(who + ": negative " + key, c.line);
    return true;
}

// Runs after parsing. It links panels to their menu bars, assigns every id, and validates
// controls. Every generated name goes into one set, so a panel and a menu bar may not share a
// name. Joined names can also collide: panel A with control B_C and panel A_B with control C both
// give A_B_C.
bool Parser::finish() {
    // Menu bars referenced by panels.
    for (auto& p : out_.panels) {
        auto it = p.settings.find("menubar");
        if (it == p.settings.end()) continue;
        // No break: with several bars of one name the last wins. claim then refuses the repeated
        // bar name anyway.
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
    // Panel ids count from 1. Control ids count from 2 across all panels, not per panel. A first
    // panel with three controls gives them 2, 3 and 4, and the next panel's first control gets 5.
    int ctrlId = 2;
    for (size_t i = 0; i < out_.panels.size(); ++i) {
        PanelDecl& p = out_.panels[i];
        p.id = static_cast<int>(i) + 1;
        if (!claim(p.name, p.line)) return false;
        // `close` must name a control of this same panel.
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
            // The name is claimed before validation, so a duplicate name is reported before any
            // fault in the control's values.
            if (!validateControl(c)) return false;
        }
    }
    // Menus and their items share one counter from 2, in file order. Separators take no id and
    // keep 0.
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

}  // namespace ivale::ui::res::detail
