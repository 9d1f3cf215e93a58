// Tables: typed cells, row and column insertion and deletion, cell
// attributes, labels, the active cell and scroll offsets.
#include <algorithm>
#include <climits>
#include <cmath>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/ui/control_attrs.h"
#include "platform/ui/control_builder.h"
#include "platform/ui/runtime.h"

namespace ivale::ui {
namespace detail {
namespace {

// Keeps the state of table controls and changes it for program calls and for input reported by a
// front end. That state is a grid of typed cells addressed from 1, row and column labels,
// per-column formats and widths, pixel scroll offsets and an active cell. Each entry point
// resolves panel and control through lookupKind with KIND_TABLE and passes a negative result on
// unchanged. It then checks cells or ranges against numRows and numCols, changes the TableState,
// and calls notify with the kind of change; user edits and clicks then also raise events. Row and
// column insertion, deletion and replacement keep cells, labels, formats and widths the same
// length, and end with clampScroll so the offsets and active cell fit the new size.
Found tableCtrl(int panel, int ctrl) { return lookupKind(panel, ctrl, KIND_TABLE); }

// True only when both coordinates lie in 1..numRows and 1..numCols, so every cell of a table with
// no rows or no columns fails.
bool validCell(const TableState& t, Cell cell) {
    return cell.row >= 1 && cell.row <= t.numRows && cell.column >= 1 && cell.column <= t.numCols;
}

// A range of height or width 0 passes and touches no cell: on a 4-row table, top 5 with height 0
// gives 5 + 0 - 1 = 4, which is within the table.
bool validRange(const TableState& t, const CellRange& r) {
    return r.top >= 1 && r.left >= 1 && r.height >= 0 && r.width >= 0 &&
           r.top + r.height - 1 <= t.numRows && r.left + r.width - 1 <= t.numCols;
}

// Converts 1-based coordinates to vector indices and does no check of its own, so callers run
// validCell or validRange first.
TableCell& cellAt(TableState& t, Cell cell) { return t.cells[cell.row - 1][cell.column - 1]; }

// The pixels left for data rows below the column header, never negative when the header is taller
// than the control.
int visibleDataHeight(const Control& c) {
    return std::max(0, c.height - c.table->headerHeight);
}

// With 10 rows of 20 pixels, a control 150 high and a 30-pixel header, 200 - 120 gives a maximum
// offset of 80; a table that fits gives 0.
int maxVScroll(const Control& c) {
    const TableState& t = *c.table;
    return std::max(0, t.numRows * t.rowHeight - visibleDataHeight(c));
}

// The full width is the row-label column plus every column width: labels 50 with columns 70 and 70
// in a 150-wide control give 190 - 150 = 40.
int maxHScroll(const Control& c) {
    const TableState& t = *c.table;
    int total = t.rowLabelWidth;
    for (int w : t.colWidths) total += w;
    return std::max(0, total - c.width);
}

// Called after every change of size, since the old offsets and the active cell may lie beyond the
// new end.
void clampScroll(Control& c) {
    TableState& t = *c.table;
    t.vScroll = std::clamp(t.vScroll, 0, maxVScroll(c));
    t.hScroll = std::clamp(t.hScroll, 0, maxHScroll(c));
    // A dimension with no rows or columns leaves the active coordinate at 1, which validCell
    // rejects until rows or columns exist again.
    if (t.numRows == 0) t.active.row = 1;
    else t.active.row = std::clamp(t.active.row, 1, t.numRows);
    if (t.numCols == 0) t.active.column = 1;
    else t.active.column = std::clamp(t.active.column, 1, t.numCols);
}

int setCell(int panel, int ctrl, Cell cell, const Value& v) {
    auto [r, p, c] = tableCtrl(panel, ctrl);
    if (r < 0) return r;
    TableState& t = *c->table;
    if (!validCell(t, cell)) return UI_ERR_OUT_OF_RANGE;
    TableCell& tc = cellAt(t, cell);
    // A string cell takes only a string and a numeric cell only a number; a mismatch returns
    // UI_ERR_WRONG_TYPE and leaves the cell unchanged.
    if ((tc.fmt.cellType == CELL_STRING) != (v.type == TYPE_STRING)) return UI_ERR_WRONG_TYPE;
    // Numbers are rebuilt in the cell's own data type: an int goes through makeInt, a float or
    // double through makeReal.
    if (v.type == TYPE_STRING) tc.value = v;
    else if (v.type == TYPE_INT) tc.value = makeInt(tc.fmt.dataType, v.i);
    else tc.value = makeReal(tc.fmt.dataType, v.d);
    notify(*p, *c, Change::TableCells, cell.row, cell.column, 1, 1);
    return UI_OK;
}

int getCell(int panel, int ctrl, Cell cell, Value& v) {
    auto [r, p, c] = tableCtrl(panel, ctrl);
    if (r < 0) return r;
    TableState& t = *c->table;
    if (!validCell(t, cell)) return UI_ERR_OUT_OF_RANGE;
    v = cellAt(t, cell).value;
    return UI_OK;
}

// Applies one attribute to one cell; false when it does not fit.
int applyCellAttr(TableCell& tc, int attr, double value) {
    // Every attribute but the minimum and maximum uses the value cut to int; those two keep the
    // double as given.
    const int iv = static_cast<int>(value);
    switch (attr) {
        case ATTR_CELL_TYPE:
            if (iv != CELL_NUMERIC && iv != CELL_STRING) return UI_ERR_OUT_OF_RANGE;
            // Only a real change of cell type resets the value to the empty value for the new
            // type; setting the type the cell already has keeps its contents.
            if (tc.fmt.cellType != iv) {
                tc.fmt.cellType = iv;
                tc.value = emptyCellValue(tc.fmt);
            }
            return UI_OK;
        case ATTR_CELL_DATA_TYPE:
            if (iv < TYPE_INT || iv > TYPE_DOUBLE) return UI_ERR_OUT_OF_RANGE;
            tc.fmt.dataType = iv;
            // A numeric cell's value is converted to the new data type, reading the integer field
            // for int and unsigned values and the double field otherwise; a string cell keeps its
            // text.
            if (tc.fmt.cellType == CELL_NUMERIC) {
                tc.value = (tc.value.type == TYPE_INT || tc.value.type == TYPE_UINT)
                               ? makeInt(iv, tc.value.i)
                               : makeReal(iv, tc.value.d);
            }
            return UI_OK;
        case ATTR_PRECISION:
            if (iv < 0 || iv > 17) return UI_ERR_OUT_OF_RANGE;
            tc.fmt.precision = iv;
            return UI_OK;
        case ATTR_FORMAT:
            if (iv < FORMAT_DECIMAL || iv > FORMAT_ENGINEERING) return UI_ERR_OUT_OF_RANGE;
            tc.fmt.format = iv;
            return UI_OK;
        case ATTR_TEXT_COLOR: tc.fmt.textColor = iv; return UI_OK;
        case ATTR_TEXT_BGCOLOR: tc.fmt.bgColor = iv; return UI_OK;
        case ATTR_CELL_FRAME_COLOR: tc.fmt.frameColor = iv; return UI_OK;
        case ATTR_CELL_MODE:
        case ATTR_CTRL_MODE:
            if (iv != CTRL_NORMAL && iv != CTRL_HOT && iv != CTRL_INDICATOR) return UI_ERR_OUT_OF_RANGE;
            tc.fmt.mode = iv;
            return UI_OK;
        case ATTR_MIN_VALUE: tc.fmt.min = value; return UI_OK;
        case ATTR_MAX_VALUE: tc.fmt.max = value; return UI_OK;
        // Also reached for table-wide attributes such as ATTR_GRID_COLOR, which this function does
        // not handle.
        default: return UI_ERR_WRONG_TYPE;
    }
}

int setRangeAttr(int panel, int ctrl, CellRange range, int attr, double value) {
    auto [r, p, c] = tableCtrl(panel, ctrl);
    if (r < 0) return r;
    TableState& t = *c->table;
    if (!validRange(t, range)) return UI_ERR_OUT_OF_RANGE;
    // Check the attribute once on a scratch cell so a bad one changes nothing.
    TableCell probe;
    r = applyCellAttr(probe, attr, value);
    if (r < 0) return r;
    // The per-cell results are not checked, because applyCellAttr decides success from attr and
    // value alone, so the probe's result holds for every cell.
    for (int row = range.top; row < range.top + range.height; ++row)
        for (int col = range.left; col < range.left + range.width; ++col)
            applyCellAttr(t.cells[row - 1][col - 1], attr, value);
    notify(*p, *c, Change::TableCells, range.top, range.left, range.height, range.width);
    return UI_OK;
}

bool userMayEdit(const Panel& p, const Control& c, const TableCell& tc) {
    // Both the control as a whole and the cell's own mode must allow input; an indicator cell
    // refuses edits even on a hot table.
    return userMayOperate(p, c) && tc.fmt.mode != CTRL_INDICATOR;
}

// A number entered into a cell: `written` is the number as written, where
// the cell read it otherwise (`typed`: a float cell reads text in single
// precision).
int userSetCellNumber(int panel, int ctrl, int row, int column, double typed, double written) {
    auto [r, p, c] = tableCtrl(panel, ctrl);
    if (r < 0) return r;
    TableState& t = *c->table;
    Cell cell{row, column};
    if (!validCell(t, cell)) return UI_ERR_OUT_OF_RANGE;
    TableCell& tc = cellAt(t, cell);
    // String cells are refused here; text for them goes through userSetTableCellText.
    if (tc.fmt.cellType != CELL_NUMERIC || !userMayEdit(*p, *c, tc)) return UI_ERR_WRONG_TYPE;
    // takeTyped receives both readings along with the cell's min, max, data type, format and
    // precision, and its result replaces the value.
    tc.value = takeTyped(typed, written, tc.fmt.min, tc.fmt.max, tc.fmt.dataType, tc.fmt.format, tc.fmt.precision);
    // The edited cell becomes active, with only the TableCells change notified.
    t.active = cell;
    notify(*p, *c, Change::TableCells, row, column, 1, 1);
    // Events are raised after the value is stored and notified, so a callback reading the cell
    // sees the new value.
    sendUserEvents(*p, *c, row, column);
    return UI_OK;
}

}  // namespace

int userSetTableCell(int panel, int ctrl, int row, int column, double typed) {
    // A number from the front end is already exact, so it serves as both the typed and the written
    // value.
    return userSetCellNumber(panel, ctrl, row, column, typed, typed);
}

int userSetTableCellText(int panel, int ctrl, int row, int column, const std::string& text) {
    auto [r, p, c] = tableCtrl(panel, ctrl);
    if (r < 0) return r;
    TableState& t = *c->table;
    Cell cell{row, column};
    if (!validCell(t, cell)) return UI_ERR_OUT_OF_RANGE;
    TableCell& tc = cellAt(t, cell);
    if (!userMayEdit(*p, *c, tc)) return UI_ERR_WRONG_TYPE;
    if (tc.fmt.cellType == CELL_NUMERIC) {
        double v = 0, written = 0;
        // The text is parsed in the cell's data type; on failure the user is told with the cell's
        // current value and display format, and the cell is left unchanged.
        if (!parseNumber(text, tc.fmt.dataType, v)) {
            tellNotANumber(text, tc.fmt.dataType, numericOf(tc.value), tc.fmt.format, tc.fmt.precision);
            return UI_ERR_WRONG_TYPE;
        }
        // A second parse as double keeps the number as written; when that fails, the typed value
        // stands in for it.
        if (!parseNumber(text, TYPE_DOUBLE, written)) written = v;
        // userSetCellNumber looks up and checks the cell again before storing.
        return userSetCellNumber(panel, ctrl, row, column, v, written);
    }
    // Only the text is replaced; the value stays a string because the cell is a string cell.
    tc.value.s = text;
    t.active = cell;
    notify(*p, *c, Change::TableCells, row, column, 1, 1);
    sendUserEvents(*p, *c, row, column);
    return UI_OK;
}

int userClickTableCell(int panel, int ctrl, int row, int column, int event) {
    auto [r, p, c] = tableCtrl(panel, ctrl);
    if (r < 0) return r;
    Cell cell{row, column};
    if (!validCell(*c->table, cell)) return UI_ERR_OUT_OF_RANGE;
    // A right click leaves the active cell where it was, while every event, right clicks included,
    // is dispatched with the row and column.
    if (event != EVENT_RIGHT_CLICK) {
        c->table->active = cell;
        notify(*p, *c, Change::TableActive);
    }
    dispatchEvent(*p, *c, event, row, column);
    return UI_OK;
}

int tableSetAttr(Panel& p, Control& c, int attr, double value) {
    TableState& t = *c.table;
    const int iv = static_cast<int>(value);
    switch (attr) {
        case ATTR_NUM_ROWS:
        case ATTR_NUM_COLUMNS:
        case ATTR_VERT_SCROLL_OFFSET_MAX:
        case ATTR_HORZ_SCROLL_OFFSET_MAX:
            // These are only read; they are derived from the table's size and cannot be set.
            return UI_ERR_WRONG_TYPE;  // read-only
        case ATTR_VERT_SCROLL_OFFSET:
            // Offsets outside 0..maximum are clamped rather than refused.
            t.vScroll = std::clamp(iv, 0, maxVScroll(c));
            notify(p, c, Change::TableScroll);
            return UI_OK;
        case ATTR_HORZ_SCROLL_OFFSET:
            t.hScroll = std::clamp(iv, 0, maxHScroll(c));
            notify(p, c, Change::TableScroll);
            return UI_OK;
        case ATTR_FIRST_VISIBLE_ROW:
            // Row 1 is accepted on an empty table. Row 5 with 20-pixel rows asks for offset 80,
            // which is then clamped to maxVScroll.
            if (iv < 1 || iv > std::max(1, t.numRows)) return UI_ERR_OUT_OF_RANGE;
            t.vScroll = std::clamp((iv - 1) * t.rowHeight, 0, maxVScroll(c));
            notify(p, c, Change::TableScroll);
            return UI_OK;
        case ATTR_GRID_COLOR:
            t.gridColor = iv;
            // The grid colour is drawn around every cell, so the whole table is marked changed.
            notify(p, c, Change::TableCells, 1, 1, t.numRows, t.numCols);
            return UI_OK;
        case ATTR_ACTIVE_CELL_ROW:
            // An empty table refuses every active row, since the upper bound is 0.
            if (iv < 1 || iv > t.numRows) return UI_ERR_OUT_OF_RANGE;
            t.active.row = iv;
            notify(p, c, Change::TableActive);
            return UI_OK;
        case ATTR_ACTIVE_CELL_COLUMN:
            if (iv < 1 || iv > t.numCols) return UI_ERR_OUT_OF_RANGE;
            t.active.column = iv;
            notify(p, c, Change::TableActive);
            return UI_OK;
        default:
            // Attributes not listed here are left to the caller's other handling.
            return ATTR_NOT_MINE;
    }
}

int tableGetAttr(Panel&, Control& c, int attr, double& value) {
    TableState& t = *c.table;
    switch (attr) {
        case ATTR_NUM_ROWS: value = t.numRows; return UI_OK;
        case ATTR_NUM_COLUMNS: value = t.numCols; return UI_OK;
        case ATTR_VERT_SCROLL_OFFSET: value = t.vScroll; return UI_OK;
        case ATTR_HORZ_SCROLL_OFFSET: value = t.hScroll; return UI_OK;
        case ATTR_VERT_SCROLL_OFFSET_MAX: value = maxVScroll(c); return UI_OK;
        case ATTR_HORZ_SCROLL_OFFSET_MAX: value = maxHScroll(c); return UI_OK;
        // A partly scrolled row counts as the first visible row: offset 45 with 20-pixel rows
        // gives 45 / 20 + 1 = 3; an empty table reports 0.
        case ATTR_FIRST_VISIBLE_ROW: value = t.numRows ? t.vScroll / t.rowHeight + 1 : 0; return UI_OK;
        case ATTR_GRID_COLOR: value = t.gridColor; return UI_OK;
        case ATTR_ACTIVE_CELL_ROW: value = t.active.row; return UI_OK;
        case ATTR_ACTIVE_CELL_COLUMN: value = t.active.column; return UI_OK;
        default: return ATTR_NOT_MINE;
    }
}

// Scroll position reported by a front end (the user scrolled).
void tableScrolledByUser(Control& c, int vScroll, int hScroll) {
    // Offsets are clamped into range and stored without a notify.
    c.table->vScroll = std::clamp(vScroll, 0, maxVScroll(c));
    c.table->hScroll = std::clamp(hScroll, 0, maxHScroll(c));
}

}  // namespace detail

using namespace detail;

int insertTableRows(int panel, int ctrl, int index, int count) {
    auto [r, p, c] = tableCtrl(panel, ctrl);
    if (r < 0) return r;
    TableState& t = *c->table;
    // Index -1 appends after the last row; otherwise the new rows go before row `index`.
    if (index == -1) index = t.numRows + 1;
    // A count of 0 is accepted; it adds nothing but still clamps and notifies.
    if (index < 1 || index > t.numRows + 1 || count < 0) return UI_ERR_OUT_OF_RANGE;
    // Each new row gets cells in its column's format with that format's empty value.
    std::vector<TableCell> proto(t.numCols);
    for (int col = 0; col < t.numCols; ++col) {
        proto[col].fmt = t.columnFormat[col];
        proto[col].value = emptyCellValue(proto[col].fmt);
    }
    const std::size_t at = std::size_t(index - 1), n = std::size_t(count);
    // Both the new rows and their empty labels are made before takeInto places either of them, so
    // cells and rowLabels change together.
    Grown<std::vector<TableCell>> rows(t.cells, n, proto);
    Grown<std::string> labels(t.rowLabels, n, std::string());
    rows.takeInto(t.cells, at);
    labels.takeInto(t.rowLabels, at);
    t.numRows += count;
    clampScroll(*c);
    notify(*p, *c, Change::TableStructure);
    return UI_OK;
}

int replaceTableRows(int panel, int ctrl, const std::vector<std::vector<double>>& columns, int dataType) {
    auto [r, p, c] = tableCtrl(panel, ctrl);
    if (r < 0) return r;
    TableState& t = *c->table;
    // Fewer data columns than table columns is allowed, but not more.
    if (columns.size() > std::size_t(t.numCols) || dataType < TYPE_INT || dataType > TYPE_DOUBLE)
        return UI_ERR_OUT_OF_RANGE;
    // Every data column must have the first one's length; no data columns gives zero rows, which
    // empties the table.
    const std::size_t n = columns.empty() ? 0 : columns[0].size();
    for (const auto& column : columns)
        if (column.size() != n || n > std::size_t(INT_MAX)) return UI_ERR_OUT_OF_RANGE;
    std::vector<TableCell> empty(std::size_t(t.numCols));
    for (int col = 0; col < t.numCols; ++col) {
        empty[col].fmt = t.columnFormat[col];
        // Only cells receiving data become numeric of dataType, and only in these cells;
        // columnFormat is not changed, so rows inserted later use the column's own format.
        if (std::size_t(col) < columns.size()) {
            empty[col].fmt.cellType = CELL_NUMERIC;
            empty[col].fmt.dataType = dataType;
        }
        empty[col].value = emptyCellValue(empty[col].fmt);
    }
    // Made whole aside.
    std::vector<std::vector<TableCell>> cells(n, empty);
    for (std::size_t i = 0; i < n; ++i)
        for (std::size_t col = 0; col < columns.size(); ++col) cells[i][col].value = makeReal(dataType, columns[col][i]);
    std::vector<std::string> labels(n);
    // The swaps put the new rows and labels in place and leave the old ones in the locals, which
    // release them on return.
    t.cells.swap(cells);
    t.rowLabels.swap(labels);
    t.numRows = static_cast<int>(n);
    clampScroll(*c);
    notify(*p, *c, Change::TableStructure);
    return UI_OK;
}

int deleteTableRows(int panel, int ctrl, int index, int count) {
    auto [r, p, c] = tableCtrl(panel, ctrl);
    if (r < 0) return r;
    TableState& t = *c->table;
    // An empty table refuses every index, because index 1 exceeds 0 rows.
    if (index < 1 || index > t.numRows || count < -1) return UI_ERR_OUT_OF_RANGE;
    // Count -1, or one running past the end, is cut to the rows that remain: index 8 with count 5
    // on 10 rows deletes 3.
    if (count == -1 || index - 1 + count > t.numRows) count = t.numRows - index + 1;
    t.cells.erase(t.cells.begin() + (index - 1), t.cells.begin() + (index - 1 + count));
    t.rowLabels.erase(t.rowLabels.begin() + (index - 1), t.rowLabels.begin() + (index - 1 + count));
    t.numRows -= count;
    clampScroll(*c);
    notify(*p, *c, Change::TableStructure);
    return UI_OK;
}

int insertTableColumns(int panel, int ctrl, int index, int count) {
    auto [r, p, c] = tableCtrl(panel, ctrl);
    if (r < 0) return r;
    TableState& t = *c->table;
    if (index == -1) index = t.numCols + 1;
    if (index < 1 || index > t.numCols + 1 || count < 0) return UI_ERR_OUT_OF_RANGE;
    TableCell proto;
    // New cells take the table's default format, not the format of a neighbouring column.
    proto.fmt = t.defaultFormat;
    proto.value = emptyCellValue(proto.fmt);
    const std::size_t at = std::size_t(index - 1), n = std::size_t(count);
    // Every row and the column lists made whole before any is put in place.
    std::vector<Grown<TableCell>> rows;
    rows.reserve(t.cells.size());
    for (auto& row : t.cells) rows.emplace_back(row, n, proto);
    Grown<CellFormat> formats(t.columnFormat, n, t.defaultFormat);
    Grown<std::string> labels(t.colLabels, n, std::string());
    // A new column copies the width of the current last column, or takes 70 when the table has no
    // columns.
    Grown<int> widths(t.colWidths, n, t.colWidths.empty() ? 70 : t.colWidths.back());
    // All the takeInto calls come after all the Grown objects are built, which keeps every row,
    // format, label and width list the same length.
    for (std::size_t i = 0; i < rows.size(); ++i) rows[i].takeInto(t.cells[i], at);
    formats.takeInto(t.columnFormat, at);
    labels.takeInto(t.colLabels, at);
    widths.takeInto(t.colWidths, at);
    t.numCols += count;
    clampScroll(*c);
    notify(*p, *c, Change::TableStructure);
    return UI_OK;
}

int deleteTableColumns(int panel, int ctrl, int index, int count) {
    auto [r, p, c] = tableCtrl(panel, ctrl);
    if (r < 0) return r;
    TableState& t = *c->table;
    if (index < 1 || index > t.numCols || count < -1) return UI_ERR_OUT_OF_RANGE;
    // Handled as in deleteTableRows: -1 or an overlong count runs to the last column.
    if (count == -1 || index - 1 + count > t.numCols) count = t.numCols - index + 1;
    const int a = index - 1, b = index - 1 + count;
    // The same span is removed from every row and from the format, label and width lists, keeping
    // them aligned with numCols.
    for (auto& row : t.cells) row.erase(row.begin() + a, row.begin() + b);
    t.columnFormat.erase(t.columnFormat.begin() + a, t.columnFormat.begin() + b);
    t.colLabels.erase(t.colLabels.begin() + a, t.colLabels.begin() + b);
    t.colWidths.erase(t.colWidths.begin() + a, t.colWidths.begin() + b);
    t.numCols -= count;
    clampScroll(*c);
    notify(*p, *c, Change::TableStructure);
    return UI_OK;
}

int getNumTableRows(int panel, int ctrl, int& count) {
    auto [r, p, c] = tableCtrl(panel, ctrl);
    if (r < 0) return r;
    count = c->table->numRows;
    return UI_OK;
}

int getNumTableColumns(int panel, int ctrl, int& count) {
    auto [r, p, c] = tableCtrl(panel, ctrl);
    if (r < 0) return r;
    count = c->table->numCols;
    return UI_OK;
}

int setTableCellVal(int panel, int ctrl, Cell cell, int value) {
    Value v;
    v.type = TYPE_INT;
    v.i = value;
    return setCell(panel, ctrl, cell, v);
}
int setTableCellVal(int panel, int ctrl, Cell cell, float value) {
    Value v;
    // The float is widened into the double field and tagged TYPE_FLOAT; setCell then rebuilds it
    // in the cell's data type.
    v.type = TYPE_FLOAT;
    v.d = value;
    return setCell(panel, ctrl, cell, v);
}
int setTableCellVal(int panel, int ctrl, Cell cell, double value) {
    Value v;
    v.type = TYPE_DOUBLE;
    v.d = value;
    return setCell(panel, ctrl, cell, v);
}
int setTableCellVal(int panel, int ctrl, Cell cell, const std::string& value) {
    Value v;
    v.type = TYPE_STRING;
    v.s = value;
    return setCell(panel, ctrl, cell, v);
}

int getTableCellVal(int panel, int ctrl, Cell cell, int& value) {
    Value v;
    int r = getCell(panel, ctrl, cell, v);
    if (r < 0) return r;
    if (v.type == TYPE_STRING) return UI_ERR_WRONG_TYPE;
    // Integer values are cast directly. A real gives 0 for NaN, is clamped to the int range and
    // then truncated, so 3e10 gives INT_MAX and -2.7 gives -2.
    if (v.type == TYPE_INT || v.type == TYPE_UINT) value = static_cast<int>(v.i);
    else value = std::isnan(v.d) ? 0 : static_cast<int>(std::clamp(v.d, double(INT_MIN), double(INT_MAX)));
    return UI_OK;
}
int getTableCellVal(int panel, int ctrl, Cell cell, float& value) {
    Value v;
    int r = getCell(panel, ctrl, cell, v);
    if (r < 0) return r;
    if (v.type == TYPE_STRING) return UI_ERR_WRONG_TYPE;
    // The value is taken as a double and narrowed to float.
    value = static_cast<float>(numericOf(v));
    return UI_OK;
}
int getTableCellVal(int panel, int ctrl, Cell cell, double& value) {
    Value v;
    int r = getCell(panel, ctrl, cell, v);
    if (r < 0) return r;
    if (v.type == TYPE_STRING) return UI_ERR_WRONG_TYPE;
    value = numericOf(v);
    return UI_OK;
}
int getTableCellVal(int panel, int ctrl, Cell cell, std::string& value) {
    Value v;
    int r = getCell(panel, ctrl, cell, v);
    if (r < 0) return r;
    if (v.type != TYPE_STRING) return UI_ERR_WRONG_TYPE;
    value = v.s;
    return UI_OK;
}

int clearTableCellRange(int panel, int ctrl, CellRange range) {
    auto [r, p, c] = tableCtrl(panel, ctrl);
    if (r < 0) return r;
    TableState& t = *c->table;
    if (!validRange(t, range)) return UI_ERR_OUT_OF_RANGE;
    for (int row = range.top; row < range.top + range.height; ++row)
        for (int col = range.left; col < range.left + range.width; ++col) {
            TableCell& tc = t.cells[row - 1][col - 1];
            // The format stays; each value becomes the empty value of its cell's current type.
            tc.value = emptyCellValue(tc.fmt);
        }
    notify(*p, *c, Change::TableCells, range.top, range.left, range.height, range.width);
    return UI_OK;
}

int setTableCellAttribute(int panel, int ctrl, Cell cell, int attr, int value) {
    // A single cell goes through the range path as a 1 by 1 range, so it gets the same probe
    // check.
    return setRangeAttr(panel, ctrl, CellRange{cell.row, cell.column, 1, 1}, attr, value);
}
int setTableCellAttribute(int panel, int ctrl, Cell cell, int attr, double value) {
    return setRangeAttr(panel, ctrl, CellRange{cell.row, cell.column, 1, 1}, attr, value);
}

int getTableCellAttribute(int panel, int ctrl, Cell cell, int attr, int& value) {
    auto [r, p, c] = tableCtrl(panel, ctrl);
    if (r < 0) return r;
    TableState& t = *c->table;
    if (!validCell(t, cell)) return UI_ERR_OUT_OF_RANGE;
    const CellFormat& f = cellAt(t, cell).fmt;
    switch (attr) {
        case ATTR_CELL_TYPE: value = f.cellType; break;
        case ATTR_CELL_DATA_TYPE: value = f.dataType; break;
        case ATTR_PRECISION: value = f.precision; break;
        case ATTR_FORMAT: value = f.format; break;
        case ATTR_TEXT_COLOR: value = f.textColor; break;
        case ATTR_TEXT_BGCOLOR: value = f.bgColor; break;
        // A negative frame colour means the cell has none of its own, so the table's grid colour
        // is reported instead.
        case ATTR_CELL_FRAME_COLOR: value = f.frameColor < 0 ? t.gridColor : f.frameColor; break;
        case ATTR_CELL_MODE:
        case ATTR_CTRL_MODE: value = f.mode; break;
        // Limits are stored as doubles, so they are clamped to the int range and truncated when
        // read here.
        case ATTR_MIN_VALUE: value = static_cast<int>(std::clamp(f.min, double(INT_MIN), double(INT_MAX))); break;
        case ATTR_MAX_VALUE: value = static_cast<int>(std::clamp(f.max, double(INT_MIN), double(INT_MAX))); break;
        default: return UI_ERR_WRONG_TYPE;
    }
    return UI_OK;
}

int setTableCellRangeAttribute(int panel, int ctrl, CellRange range, int attr, int value) {
    return setRangeAttr(panel, ctrl, range, attr, value);
}
int setTableCellRangeAttribute(int panel, int ctrl, CellRange range, int attr, double value) {
    return setRangeAttr(panel, ctrl, range, attr, value);
}

int setTableRowLabel(int panel, int ctrl, int row, const std::string& label) {
    auto [r, p, c] = tableCtrl(panel, ctrl);
    if (r < 0) return r;
    if (row < 1 || row > c->table->numRows) return UI_ERR_OUT_OF_RANGE;
    // Rows are 1-based; rowLabels has one entry per row because every row change also changes this
    // list.
    c->table->rowLabels[row - 1] = label;
    notify(*p, *c, Change::TableLabels);
    return UI_OK;
}

int setTableColumnLabel(int panel, int ctrl, int column, const std::string& label) {
    auto [r, p, c] = tableCtrl(panel, ctrl);
    if (r < 0) return r;
    if (column < 1 || column > c->table->numCols) return UI_ERR_OUT_OF_RANGE;
    c->table->colLabels[column - 1] = label;
    notify(*p, *c, Change::TableLabels);
    return UI_OK;
}

int setActiveTableCell(int panel, int ctrl, Cell cell) {
    auto [r, p, c] = tableCtrl(panel, ctrl);
    if (r < 0) return r;
    if (!validCell(*c->table, cell)) return UI_ERR_OUT_OF_RANGE;
    // The cell must exist, unlike the stored active cell, which clampScroll may leave at 1 in an
    // empty dimension.
    c->table->active = cell;
    notify(*p, *c, Change::TableActive);
    return UI_OK;
}

int getActiveTableCell(int panel, int ctrl, Cell& cell) {
    auto [r, p, c] = tableCtrl(panel, ctrl);
    if (r < 0) return r;
    // The stored cell is returned without a check, so on an empty table it can name a cell that
    // does not exist.
    cell = c->table->active;
    return UI_OK;
}

}  // namespace ivale::ui
