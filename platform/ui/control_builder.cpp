// Builds a control's run-time state from its declaration in a resource file.
#include <cfloat>
#include <climits>
#include <cstdlib>

#include "platform/ui/control_builder.h"
#include "fileio/text_fields.h"

namespace ivale::ui::detail {

using namespace res;

namespace {

// When the setting is absent, the fallback is returned as given. When it is present, the stored
// integer is shifted up by one, so a file's type 2 becomes data type 3. Callers' fallbacks are
// therefore data-type constants, not file numbers.
int dataTypeSetting(const Settings& s, int fallback) {
    auto it = s.find("type");
    return it == s.end() ? fallback : static_cast<int>(it->second.i) + 1;
}

// Turns text into a Value of the given type; string types keep the text verbatim, with no trimming
// or parsing.
Value valueFromText(const std::string& text, int type) {
    if (type == TYPE_STRING) {
        Value v;
        v.type = TYPE_STRING;
        v.s = text;
        return v;
    }
    // Whatever number starts the text (0 when none), "0x" hexadecimal and
    // a leading 0 octal for integers.
    if (type == TYPE_INT || type == TYPE_UINT) {
        long long i = 0;
        saturatedInteger(text.c_str(), 0, i);
        // makeInt turns the parsed integer into a Value of the requested type.
        return makeInt(type, i);
    }
    double d = 0.0;
    // Real types take whatever number leads the text, or 0 when none does, through makeReal.
    leadingDouble(text.c_str(), d);
    return makeReal(type, d);
}

// Gives the full range of each numeric data type, used as a numeric control's limits before any
// min or max setting. Double and any other type get plus and minus DBL_MAX.
void typeLimits(int type, double& lo, double& hi) {
    switch (type) {
        case TYPE_INT: lo = INT_MIN; hi = INT_MAX; break;
        case TYPE_UINT: lo = 0; hi = UINT_MAX; break;
        case TYPE_FLOAT: lo = -FLT_MAX; hi = FLT_MAX; break;
        default: lo = -DBL_MAX; hi = DBL_MAX; break;
    }
}

// Overrides only the keys present in s, so formats layer: table defaults first, then a column's
// settings, then a row's. The fallbacks passed are never used, because hasSetting guards each
// read.
void applyCellSettings(CellFormat& f, const Settings& s) {
    if (hasSetting(s, "celltype")) f.cellType = settingInt(s, "celltype", CELL_NUMERIC);
    if (hasSetting(s, "type")) f.dataType = dataTypeSetting(s, TYPE_DOUBLE);
    if (hasSetting(s, "precision")) f.precision = settingInt(s, "precision", 2);
    if (hasSetting(s, "format")) f.format = settingInt(s, "format", FORMAT_DECIMAL);
    if (hasSetting(s, "mode")) f.mode = settingInt(s, "mode", CTRL_HOT);
    if (hasSetting(s, "textcolor")) f.textColor = settingInt(s, "textcolor", COLOR_BLACK);
    if (hasSetting(s, "textbgcolor")) f.bgColor = settingInt(s, "textbgcolor", COLOR_WHITE);
    if (hasSetting(s, "min")) f.min = settingReal(s, "min", 0);
    if (hasSetting(s, "max")) f.max = settingReal(s, "max", 0);
}

}  // namespace

// A string cell starts as an empty string Value. Every other cell starts as a zero made by makeInt
// for its data type.
Value emptyCellValue(const CellFormat& f) {
    Value v;
    if (f.cellType == CELL_STRING) {
        v.type = TYPE_STRING;
        return v;
    }
    return makeInt(f.dataType, 0);
}

std::unique_ptr<Control> buildControl(const ControlDecl& d) {
    auto c = std::make_unique<Control>();
    const Settings& s = d.settings;
    c->id = d.id;
    c->kind = d.kind;
    c->name = d.name;
    c->label = d.label;
    // Each setting absent from the file takes the default given here.
    c->top = settingInt(s, "top", 0);
    c->left = settingInt(s, "left", 0);
    c->width = settingInt(s, "width", 0);
    c->height = settingInt(s, "height", 0);
    c->dimmed = settingInt(s, "dimmed", 0) != 0;
    c->visible = settingInt(s, "visible", 1) != 0;
    c->bold = settingInt(s, "bold", 0) != 0;
    c->textColor = settingInt(s, "textcolor", COLOR_BLACK);
    c->textBgColor = settingInt(s, "textbgcolor", COLOR_WHITE);
    c->labelColor = settingInt(s, "labelcolor", COLOR_BLACK);
    c->frameColor = settingInt(s, "framecolor", COLOR_GRAY);
    c->help = settingText(s, "help", "");
    c->stretch = settingInt(s, "stretch", 0);
    c->follow = settingInt(s, "follow", 0);
    c->callbackName = settingText(s, "callback", "");
    // The integer "data" setting is carried as the bits of the pointer-sized callback data, not as
    // the address of anything.
    c->callbackData = reinterpret_cast<void*>(static_cast<intptr_t>(settingInt(s, "data", 0)));
    // A control with a callback name defaults to hot, and one without defaults to normal. Labels,
    // LEDs and decorations default to indicator regardless, and an explicit "mode" setting
    // overrides all of these.
    int defaultMode = c->callbackName.empty() ? CTRL_NORMAL : CTRL_HOT;
    if (d.kind == KIND_LABEL || d.kind == KIND_LED || d.kind == KIND_DECORATION)
        defaultMode = CTRL_INDICATOR;
    c->mode = settingInt(s, "mode", defaultMode);

    // Sensible sizes when the file gives none.
    if (c->width == 0 && c->height == 0) {
        switch (d.kind) {
            case KIND_TABLE: case KIND_GRAPH: c->width = 300; c->height = 200; break;
            case KIND_TEXTBOX: case KIND_LISTBOX: c->width = 200; c->height = 100; break;
            case KIND_CANVAS: c->width = 100; c->height = 100; break;
            case KIND_TIMER: break;
            default: c->width = 80; c->height = 22; break;
        }
    }

    switch (d.kind) {
        case KIND_NUMERIC: {
            c->dataType = dataTypeSetting(s, TYPE_DOUBLE);
            // Limits start at the type's full range, and min and max are each replaced separately.
            // A file giving only "max" keeps the type's minimum.
            typeLimits(c->dataType, c->min, c->max);
            if (hasSetting(s, "min")) c->min = settingReal(s, "min", 0);
            if (hasSetting(s, "max")) c->max = settingReal(s, "max", 0);
            // Integer types default to no decimals and real types to two.
            c->precision = settingInt(s, "precision",
                                      c->dataType == TYPE_INT || c->dataType == TYPE_UINT ? 0 : 2);
            c->format = settingInt(s, "format", FORMAT_DECIMAL);
            // The default value is parsed as text; when absent it is "0" converted to the
            // control's type.
            c->value = valueFromText(settingText(s, "default", "0"), c->dataType);
            break;
        }
        case KIND_STRING:
            c->dataType = TYPE_STRING;
            c->maxLength = settingInt(s, "maxlength", 0);
            c->value = valueFromText(settingText(s, "default", ""), TYPE_STRING);
            break;
        case KIND_LABEL:
            c->dataType = TYPE_STRING;
            if (hasSetting(s, "default")) c->label = settingText(s, "default", "");
            break;
        case KIND_TEXTBOX:
            c->dataType = TYPE_STRING;
            textBoxAppend(*c, settingText(s, "default", ""));
            break;
        case KIND_TOGGLE:
        case KIND_LED:
            c->dataType = TYPE_INT;
            // Only the exact text "1" turns the control on; "true", "2" or " 1" leave it off.
            c->value = makeInt(TYPE_INT, settingText(s, "default", "0") == "1" ? 1 : 0);
            c->onColor = settingInt(s, "oncolor", d.kind == KIND_LED ? COLOR_RED : COLOR_GREEN);
            c->offColor = settingInt(s, "offcolor", COLOR_GRAY);
            break;
        case KIND_RING:
        case KIND_LISTBOX: {
            // Unsigned maps to int and float to double before the item values are parsed into the
            // type.
            int t = dataTypeSetting(s, TYPE_INT);
            if (t == TYPE_UINT) t = TYPE_INT;
            if (t == TYPE_FLOAT) t = TYPE_DOUBLE;
            c->dataType = t;
            c->checkmarks = settingInt(s, "checkmarks", 0) != 0;
            for (const auto& it : d.items) {
                ListItem li;
                li.label = it.label;
                li.value = valueFromText(it.value, t);
                li.checked = settingInt(it.settings, "checked", 0) != 0;
                c->items.push_back(li);
            }
            // An empty list gets index -1; otherwise the file's "index" setting, or 0 when absent,
            // is taken as given.
            c->index = c->items.empty() ? -1 : settingInt(s, "index", 0);
            break;
        }
        case KIND_TABLE: {
            auto t = std::make_unique<TableState>();
            t->defaultFormat.dataType = dataTypeSetting(s, TYPE_DOUBLE);
            applyCellSettings(t->defaultFormat, s);
            // The table's own mode (indicator tables) applies to its cells.
            t->defaultFormat.mode = settingInt(s, "mode", CTRL_HOT);
            t->gridColor = settingInt(s, "gridcolor", COLOR_GRAY);
            t->rowHeight = settingInt(s, "rowheight", 20);
            t->showRowLabels = settingInt(s, "rowlabels", 0) != 0;
            t->showColLabels = settingInt(s, "columnlabels", 1) != 0;
            // The column header is one row tall when column labels are shown and has no height
            // otherwise; row labels take a width of 50 only when shown.
            t->headerHeight = t->showColLabels ? t->rowHeight : 0;
            t->rowLabelWidth = t->showRowLabels ? 50 : 0;
            t->numRows = settingInt(s, "rows", 0);
            t->numCols = settingInt(s, "columns", 0);
            const int cw = settingInt(s, "columnwidth", 70);
            t->colWidths.assign(t->numCols, cw);
            t->colLabels.assign(t->numCols, "");
            t->rowLabels.assign(t->numRows, "");
            t->columnFormat.assign(t->numCols, t->defaultFormat);
            for (const auto& col : d.columns) {
                // Column declarations are numbered from 1. Their settings change only that
                // column's format, label and width, and undeclared columns keep the defaults.
                applyCellSettings(t->columnFormat[col.index - 1], col.settings);
                if (col.hasLabel) t->colLabels[col.index - 1] = col.label;
                if (hasSetting(col.settings, "width"))
                    t->colWidths[col.index - 1] = settingInt(col.settings, "width", cw);
            }
            t->cells.resize(t->numRows);
            for (int row = 0; row < t->numRows; ++row) {
                auto& r = t->cells[row];
                r.resize(t->numCols);
                // Each cell copies its column's format before the row settings are applied, so row
                // settings win over column settings for the keys they give.
                for (int col = 0; col < t->numCols; ++col) r[col].fmt = t->columnFormat[col];
            }
            for (const auto& rd : d.rows) {
                auto& r = t->cells[rd.index - 1];
                for (auto& cell : r) applyCellSettings(cell.fmt, rd.settings);
                if (rd.hasLabel) t->rowLabels[rd.index - 1] = rd.label;
            }
            // Values are made last, so each one matches its cell's final type after the column and
            // row settings.
            for (auto& r : t->cells)
                for (auto& cell : r) cell.value = emptyCellValue(cell.fmt);
            c->table = std::move(t);
            break;
        }
        case KIND_GRAPH: {
            auto g = std::make_unique<GraphState>();
            g->x.name = settingText(s, "xname", "");
            g->y.name = settingText(s, "yname", "");
            g->x.min = settingReal(s, "xmin", 0.0);
            g->x.max = settingReal(s, "xmax", 10.0);
            g->y.min = settingReal(s, "ymin", 0.0);
            g->y.max = settingReal(s, "ymax", 10.0);
            g->x.mode = settingInt(s, "xscale", SCALE_AUTO);
            g->y.mode = settingInt(s, "yscale", SCALE_AUTO);
            g->x.gain = settingReal(s, "xgain", 1.0);
            g->x.offset = settingReal(s, "xoffset", 0.0);
            g->y.gain = settingReal(s, "ygain", 1.0);
            g->y.offset = settingReal(s, "yoffset", 0.0);
            g->x.precision = settingInt(s, "xprecision", 2);
            g->y.precision = settingInt(s, "yprecision", 2);
            g->graphColor = settingInt(s, "graphcolor", COLOR_LIGHT_GRAY);
            g->plotColor = settingInt(s, "plotcolor", COLOR_BLACK);
            // The "cursors" setting gives the number of cursors. Cursor declarations, numbered
            // from 1, then fill in their own cursor, and the rest keep CursorState's defaults.
            g->cursors.resize(settingInt(s, "cursors", 0));
            for (const auto& cd : d.cursors) {
                CursorState& cs = g->cursors[cd.index - 1];
                cs.mode = settingInt(cd.settings, "mode", CURSOR_SNAP);
                cs.style = settingInt(cd.settings, "style", CURSOR_CROSSHAIR);
                cs.color = settingInt(cd.settings, "color", COLOR_YELLOW);
                cs.x = settingReal(cd.settings, "x", 0.0);
                cs.y = settingReal(cd.settings, "y", 0.0);
                cs.enabled = settingInt(cd.settings, "enabled", 1) != 0;
            }
            c->graph = std::move(g);
            break;
        }
        case KIND_CANVAS: {
            auto cv = std::make_unique<CanvasState>();
            cv->width = c->width;
            cv->height = c->height;
            cv->penColor = settingInt(s, "pencolor", COLOR_BLACK);
            cv->fillColor = settingInt(s, "fillcolor", COLOR_LIGHT_GRAY);
            cv->penWidth = settingInt(s, "penwidth", 1);
            cv->bgColor = settingInt(s, "bgcolor", COLOR_WHITE);
            // The raster starts at the control's size, after the default-size step, painted in the
            // background colour masked to 24 bits.
            cv->pixels.assign(static_cast<size_t>(cv->width) * cv->height,
                              static_cast<uint32_t>(cv->bgColor & 0xFFFFFF));
            c->canvas = std::move(cv);
            break;
        }
        case KIND_TIMER:
            c->interval = settingReal(s, "interval", 1.0);
            c->enabled = settingInt(s, "enabled", 1) != 0;
            // Timers are never shown, whatever the file says.
            c->visible = false;
            break;
        case KIND_DECORATION:
            // A decoration's "color" sets its frame and "fill" its background, which defaults to
            // transparent.
            c->frameColor = settingInt(s, "color", COLOR_GRAY);
            c->textBgColor = settingInt(s, "fill", COLOR_TRANSPARENT);
            break;
        default:
            break;
    }
    return c;
}

}  // namespace ivale::ui::detail
