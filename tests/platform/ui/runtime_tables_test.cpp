// Tables: typed cells, rows and columns, cell attributes, active cell,
// scrolling a 1000-row table, user edits and clicks.
#include "ui_fixture.h"

#include <cstdint>

#include "platform/ui/runtime.h"
#include "tests/failing_heap.h"

namespace ui = ivale::ui;

TEST_F(UiTest, TableCellsAreTyped) {
    const int p = load(TABLES);
    int rows = 0, cols = 0;
    ui::getNumTableRows(p, TABLES_RESULTS, rows);
    ui::getNumTableColumns(p, TABLES_RESULTS, cols);
    EXPECT_EQ(rows, 1000);
    EXPECT_EQ(cols, 3);
    double d = -1;
    int i = -1;
    std::string s = "x";
    ui::getTableCellVal(p, TABLES_RESULTS, {1000, 2}, d);
    EXPECT_EQ(d, 0.0);
    ASSERT_EQ(ui::setTableCellVal(p, TABLES_RESULTS, {5, 2}, 1.0 / 3.0), 0);
    ui::getTableCellVal(p, TABLES_RESULTS, {5, 2}, d);
    EXPECT_EQ(d, 1.0 / 3.0);
    ui::setTableCellVal(p, TABLES_RESULTS, {5, 1}, 2.9);  // an int column truncates
    ui::getTableCellVal(p, TABLES_RESULTS, {5, 1}, i);
    EXPECT_EQ(i, 2);
    ui::getTableCellVal(p, TABLES_RESULTS, {5, 3}, s);
    EXPECT_EQ(s, "");
    ui::setTableCellVal(p, TABLES_RESULTS, {5, 3}, std::string("trace.abf"));
    ui::getTableCellVal(p, TABLES_RESULTS, {5, 3}, s);
    EXPECT_EQ(s, "trace.abf");
    EXPECT_EQ(ui::setTableCellVal(p, TABLES_RESULTS, {5, 3}, 1.0), ui::UI_ERR_WRONG_TYPE);
    EXPECT_EQ(ui::getTableCellVal(p, TABLES_RESULTS, {5, 2}, s), ui::UI_ERR_WRONG_TYPE);
    EXPECT_EQ(ui::setTableCellVal(p, TABLES_RESULTS, {1001, 1}, 1.0), ui::UI_ERR_OUT_OF_RANGE);
    EXPECT_EQ(ui::setTableCellVal(p, TABLES_RESULTS, {1, 0}, 1.0), ui::UI_ERR_OUT_OF_RANGE);

    // Switching a cell to float keeps the value as a float; to text empties it.
    ui::setTableCellAttribute(p, TABLES_RESULTS, {5, 2}, ui::ATTR_CELL_DATA_TYPE, ui::TYPE_FLOAT);
    float f = 0;
    ui::getTableCellVal(p, TABLES_RESULTS, {5, 2}, f);
    EXPECT_EQ(f, 1.0f / 3.0f);
    ui::setTableCellRangeAttribute(p, TABLES_RESULTS, {1, 2, 10, 1}, ui::ATTR_CELL_TYPE, ui::CELL_STRING);
    ui::getTableCellVal(p, TABLES_RESULTS, {5, 2}, s);
    EXPECT_EQ(s, "");
    int v = 0;
    ui::getTableCellAttribute(p, TABLES_RESULTS, {11, 2}, ui::ATTR_CELL_TYPE, v);
    EXPECT_EQ(v, ui::CELL_NUMERIC);

    // Clearing a range.
    ui::setTableCellVal(p, TABLES_RESULTS, {20, 2}, 4.5);
    ui::setTableCellVal(p, TABLES_RESULTS, {21, 3}, std::string("a"));
    ui::clearTableCellRange(p, TABLES_RESULTS, {20, 1, 2, 3});
    ui::getTableCellVal(p, TABLES_RESULTS, {20, 2}, d);
    ui::getTableCellVal(p, TABLES_RESULTS, {21, 3}, s);
    EXPECT_EQ(d, 0.0);
    EXPECT_EQ(s, "");
    EXPECT_EQ(ui::clearTableCellRange(p, TABLES_RESULTS, {1000, 1, 2, 1}), ui::UI_ERR_OUT_OF_RANGE);
}

TEST_F(UiTest, TableRowsColumnsAndColours) {
    const int p = load(TABLES);
    ui::setTableCellVal(p, TABLES_RESULTS, {3, 2}, 3.0);
    ui::setTableCellVal(p, TABLES_RESULTS, {4, 2}, 4.0);
    ASSERT_EQ(ui::insertTableRows(p, TABLES_RESULTS, 4, 2), 0);  // before row 4
    double d = 0;
    ui::getTableCellVal(p, TABLES_RESULTS, {6, 2}, d);
    EXPECT_EQ(d, 4.0);
    int t = -1;
    ui::getTableCellAttribute(p, TABLES_RESULTS, {4, 1}, ui::ATTR_CELL_DATA_TYPE, t);
    EXPECT_EQ(t, ui::TYPE_INT);  // new rows take their column's format
    ui::getTableCellAttribute(p, TABLES_RESULTS, {4, 3}, ui::ATTR_CELL_TYPE, t);
    EXPECT_EQ(t, ui::CELL_STRING);
    ASSERT_EQ(ui::deleteTableRows(p, TABLES_RESULTS, 1, 3), 0);
    ui::getTableCellVal(p, TABLES_RESULTS, {3, 2}, d);
    EXPECT_EQ(d, 4.0);
    ui::deleteTableRows(p, TABLES_RESULTS, 11, -1);
    int rows = 0, cols = 0;
    ui::getNumTableRows(p, TABLES_RESULTS, rows);
    EXPECT_EQ(rows, 10);
    ui::insertTableColumns(p, TABLES_RESULTS, -1, 2);
    ui::deleteTableColumns(p, TABLES_RESULTS, 1, 1);
    ui::getNumTableColumns(p, TABLES_RESULTS, cols);
    EXPECT_EQ(cols, 4);
    ui::getTableCellVal(p, TABLES_RESULTS, {3, 1}, d);
    EXPECT_EQ(d, 4.0);
    EXPECT_EQ(ui::deleteTableRows(p, TABLES_RESULTS, 11, 1), ui::UI_ERR_OUT_OF_RANGE);

    // Per-cell text, background and grid-line colours.
    ui::setTableCellAttribute(p, TABLES_RESULTS, {2, 2}, ui::ATTR_TEXT_BGCOLOR, 0xFF0000);
    ui::setTableCellRangeAttribute(p, TABLES_RESULTS, {1, 1, 10, 4}, ui::ATTR_CELL_FRAME_COLOR, 0x00FF00);
    ui::setCtrlAttribute(p, TABLES_RESULTS, ui::ATTR_GRID_COLOR, 0x123456);
    int c = 0;
    ui::getTableCellAttribute(p, TABLES_RESULTS, {2, 2}, ui::ATTR_TEXT_BGCOLOR, c);
    EXPECT_EQ(c, 0xFF0000);
    ui::getTableCellAttribute(p, TABLES_RESULTS, {2, 3}, ui::ATTR_TEXT_BGCOLOR, c);
    EXPECT_EQ(c, ui::COLOR_WHITE);
    ui::getTableCellAttribute(p, TABLES_RESULTS, {10, 4}, ui::ATTR_CELL_FRAME_COLOR, c);
    EXPECT_EQ(c, 0x00FF00);
    ui::getCtrlAttribute(p, TABLES_RESULTS, ui::ATTR_GRID_COLOR, c);
    EXPECT_EQ(c, 0x123456);
    // A bad attribute value changes no cell.
    EXPECT_EQ(ui::setTableCellRangeAttribute(p, TABLES_RESULTS, {1, 1, 2, 2}, ui::ATTR_CELL_TYPE, 7),
              ui::UI_ERR_OUT_OF_RANGE);
}

TEST_F(UiTest, TableScrollAndActiveCell) {
    const int p = load(TABLES);
    int max = 0, off = 0, first = 0;
    // 1000 rows of 20 px under a 20 px header in a 200 px table: 180 px show.
    ui::getCtrlAttribute(p, TABLES_RESULTS, ui::ATTR_VERT_SCROLL_OFFSET_MAX, max);
    EXPECT_EQ(max, 1000 * 20 - 180);
    ui::setCtrlAttribute(p, TABLES_RESULTS, ui::ATTR_FIRST_VISIBLE_ROW, 500);
    ui::getCtrlAttribute(p, TABLES_RESULTS, ui::ATTR_VERT_SCROLL_OFFSET, off);
    EXPECT_EQ(off, 499 * 20);
    ui::setCtrlAttribute(p, TABLES_RESULTS, ui::ATTR_VERT_SCROLL_OFFSET, 1 << 30);
    ui::getCtrlAttribute(p, TABLES_RESULTS, ui::ATTR_VERT_SCROLL_OFFSET, off);
    EXPECT_EQ(off, max);
    ui::getCtrlAttribute(p, TABLES_RESULTS, ui::ATTR_FIRST_VISIBLE_ROW, first);
    EXPECT_EQ(first, max / 20 + 1);
    // Deleting most rows pulls the offset back.
    ui::deleteTableRows(p, TABLES_RESULTS, 6, -1);
    ui::getCtrlAttribute(p, TABLES_RESULTS, ui::ATTR_VERT_SCROLL_OFFSET, off);
    EXPECT_EQ(off, 0);

    ASSERT_EQ(ui::setActiveTableCell(p, TABLES_RESULTS, {3, 2}), 0);
    ui::Cell cell{};
    ui::getActiveTableCell(p, TABLES_RESULTS, cell);
    EXPECT_EQ(cell.row, 3);
    EXPECT_EQ(cell.column, 2);
    EXPECT_EQ(ui::setActiveTableCell(p, TABLES_RESULTS, {6, 1}), ui::UI_ERR_OUT_OF_RANGE);
}

TEST_F(UiTest, TableUserEditsAndClicks) {
    const int p = load(TABLES);
    ui::setTableCellAttribute(p, TABLES_RESULTS, {2, 2}, ui::ATTR_MAX_VALUE, 10.0);
    ASSERT_EQ(ui::test::userSetTableCell(p, TABLES_RESULTS, 2, 2, 12.5), 0);
    double d = 0;
    ui::getTableCellVal(p, TABLES_RESULTS, {2, 2}, d);
    EXPECT_EQ(d, 10.0);
    ASSERT_EQ(calls().size(), 2u);
    EXPECT_EQ(calls()[1].event, ui::EVENT_COMMIT);
    EXPECT_EQ(calls()[1].d1, 2);
    EXPECT_EQ(calls()[1].d2, 2);
    // Column 1 is an indicator column: the user cannot edit it.
    EXPECT_EQ(ui::test::userSetTableCell(p, TABLES_RESULTS, 2, 1, 1.0), ui::UI_ERR_WRONG_TYPE);
    // Text typed into a number cell that is no number: refused, saying why.
    calls().clear();
    ui::test::clearPopups();
    EXPECT_EQ(ui::detail::userSetTableCellText(p, TABLES_RESULTS, 2, 2, "0,5"), ui::UI_ERR_WRONG_TYPE);
    ui::getTableCellVal(p, TABLES_RESULTS, {2, 2}, d);
    EXPECT_EQ(d, 10.0);
    EXPECT_TRUE(calls().empty());
    ASSERT_EQ(ui::test::popups().size(), 1u);
    EXPECT_EQ(ui::test::popups()[0].text.rfind("\"0,5\" was not taken: numbers are typed with a decimal point, not a "
                                               "comma (0.5). The value stays 10",
                                               0),
              0u)
        << ui::test::popups()[0].text;
    // A number a single-precision cell cannot hold is taken as the cell
    // takes it, and said, as a number box says it.
    ui::setTableCellAttribute(p, TABLES_RESULTS, {4, 2}, ui::ATTR_CELL_DATA_TYPE, ui::TYPE_FLOAT);
    ui::test::clearPopups();
    EXPECT_EQ(ui::detail::userSetTableCellText(p, TABLES_RESULTS, 4, 2, "1e-50"), ui::UI_OK);
    float f = -1.0f;
    ui::getTableCellVal(p, TABLES_RESULTS, {4, 2}, f);
    EXPECT_EQ(f, 0.0f);
    ASSERT_EQ(ui::test::popups().size(), 1u);
    EXPECT_EQ(ui::test::popups()[0].title, "! Warning");
    EXPECT_EQ(ui::test::popups()[0].text.rfind("The value 1e-50 is too small for this box to hold: it was taken as", 0),
              0u)
        << ui::test::popups()[0].text;

    calls().clear();
    ui::test::fireEvent(p, TABLES_RESULTS, ui::EVENT_LEFT_DOUBLE_CLICK, 7, 3);
    ASSERT_EQ(calls().size(), 1u);
    EXPECT_EQ(calls()[0].event, ui::EVENT_LEFT_DOUBLE_CLICK);
    EXPECT_EQ(calls()[0].d1, 7);
    EXPECT_EQ(calls()[0].d2, 3);
    ui::Cell cell{};
    ui::getActiveTableCell(p, TABLES_RESULTS, cell);
    EXPECT_EQ(cell.row, 7);
    EXPECT_EQ(cell.column, 3);
}

namespace {

// The table as the run time holds it: every row as long as the table is
// wide, one label per row and one format, label and width per column.
::testing::AssertionResult tableWhole(int p, int ctrl, int rows, int cols) {
    ui::detail::Panel* panel = nullptr;
    ui::detail::Control* c = nullptr;
    if (ui::detail::lookup(p, ctrl, panel, c) != ui::UI_OK) return ::testing::AssertionFailure() << "no table";
    const ui::detail::TableState& t = *c->table;
    if (t.numRows != rows || t.numCols != cols)
        return ::testing::AssertionFailure() << t.numRows << " x " << t.numCols << ", not " << rows << " x " << cols;
    if (t.cells.size() != std::size_t(rows) || t.rowLabels.size() != std::size_t(rows))
        return ::testing::AssertionFailure() << t.cells.size() << " rows held, " << t.rowLabels.size() << " labels";
    for (const auto& row : t.cells)
        if (row.size() != std::size_t(cols)) return ::testing::AssertionFailure() << "a row of " << row.size();
    if (t.columnFormat.size() != std::size_t(cols) || t.colLabels.size() != std::size_t(cols) ||
        t.colWidths.size() != std::size_t(cols))
        return ::testing::AssertionFailure() << "column lists of another width";
    return ::testing::AssertionSuccess();
}

}  // namespace

// Memory that runs out at any allocation of a change of a table's rows or
// columns, or of a text box's lines, leaves the control as it was (never
// half built: a row shorter than the table is wide, labels of other rows);
// otherwise the change is made whole.
TEST_F(UiTest, MemoryRunningOutLeavesATableOrTextBoxAsItWasOrChangedWhole) {
    int p = load(TABLES);
    struct Change {
        const char* name;
        std::function<int()> make;
        int rows, cols;        // the table once changed
    };
    const std::vector<double> xs(300, 1.5), ys(300, -2.5);
    const std::vector<Change> changes = {
        {"rows at the end", [&] { return ui::insertTableRows(p, TABLES_RESULTS, -1, 40); }, 1040, 3},
        {"rows in the middle", [&] { return ui::insertTableRows(p, TABLES_RESULTS, 500, 40); }, 1040, 3},
        {"columns", [&] { return ui::insertTableColumns(p, TABLES_RESULTS, 2, 2); }, 1000, 5},
        {"rows replaced", [&] { return ui::replaceTableRows(p, TABLES_RESULTS, {xs, ys}, ui::TYPE_FLOAT); }, 300, 3},
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.name);
        bool whole = false;
        for (long n = 0; !whole && n < 100000; n += n < 50 ? 1 : 37) {
            ui::test::resetPanels();
            p = load(TABLES);
            ivale::testing::failNewAfter(n);
            int result = ui::UI_ERR_OUT_OF_MEMORY;
            try {
                result = change.make();
            } catch (const std::bad_alloc&) {
            }
            ivale::testing::failNewAfter(-1);
            whole = result == ui::UI_OK;
            if (whole)
                EXPECT_TRUE(tableWhole(p, TABLES_RESULTS, change.rows, change.cols)) << n;
            else
                EXPECT_TRUE(tableWhole(p, TABLES_RESULTS, 1000, 3)) << n;
        }
        EXPECT_TRUE(whole);
    }

    // A text box's lines: all of a text's lines, or none.
    const int m = load(MAIN);
    bool whole = false;
    for (long n = 0; !whole && n < 1000; ++n) {
        ui::resetTextBox(m, MAIN_LOG, "a\nb");
        ivale::testing::failNewAfter(n);
        int result = ui::UI_ERR_OUT_OF_MEMORY;
        try {
            result = ui::insertTextBoxLine(m, MAIN_LOG, 1, "one long line of the log that no short string holds\n"
                                                           "and a second one, just as long as the first one is");
        } catch (const std::bad_alloc&) {
        }
        ivale::testing::failNewAfter(-1);
        whole = result == ui::UI_OK;
        int lines = 0;
        ui::getNumTextBoxLines(m, MAIN_LOG, lines);
        EXPECT_EQ(lines, whole ? 4 : 2) << n;
    }
    EXPECT_TRUE(whole);
}

// Memory that runs out at any allocation of text put into a text box (lines
// at the end, text that goes on from an open last line, the whole text
// replaced by the program or typed by the user), of rows put at the end of
// a table or of items put into a list leaves the control as it was;
// otherwise the change is made whole. Each change is tried on a control
// made afresh (no room to spare) and on one that grew before (room to
// spare from its last growth).
TEST_F(UiTest, MemoryRunningOutLeavesATextBoxTableOrListAsItWasOrChangedWhole) {
    const int m = load(MAIN), t = load(TABLES);
    const std::string line = "one long line of the log that no short string holds";
    auto box = [m] {
        std::string text;
        int lines = 0;
        ui::getCtrlVal(m, MAIN_LOG, text);
        ui::getNumTextBoxLines(m, MAIN_LOG, lines);
        return std::to_string(lines) + " lines: " + text;
    };
    auto list = [m] {
        int n = 0, index = -1;
        ui::getNumListItems(m, MAIN_MODELS, n);
        ui::getCtrlIndex(m, MAIN_MODELS, index);
        std::string all = std::to_string(index) + ":";
        for (int i = 0; i < n; ++i) {
            std::string label;
            ui::getLabelFromIndex(m, MAIN_MODELS, i, label);
            all += " " + label;
        }
        return all;
    };
    auto table = [t] {
        int rows = 0, cols = 0;
        ui::getNumTableRows(t, TABLES_RESULTS, rows);
        ui::getNumTableColumns(t, TABLES_RESULTS, cols);
        const auto whole = tableWhole(t, TABLES_RESULTS, rows, cols);
        return std::to_string(rows) + " x " + std::to_string(cols) + (whole ? "" : " not whole");
    };
    auto freshBox = [m](const std::string& text) { ui::resetTextBox(m, MAIN_LOG, text); };
    auto grownBox = [m, line](const std::string& text) {
        ui::resetTextBox(m, MAIN_LOG, "");
        for (int i = 0; i < 9; ++i) ui::insertTextBoxLine(m, MAIN_LOG, -1, line);
        ui::setCtrlVal(m, MAIN_LOG, text);
    };
    auto freshList = [m] {
        ui::clearListCtrl(m, MAIN_MODELS);
        for (const char* label : {"Model A", "Model B", "Model C"}) ui::insertListItem(m, MAIN_MODELS, -1, label, "x");
    };
    auto grownList = [m, freshList] {
        freshList();
        ui::insertListItem(m, MAIN_MODELS, -1, "Model D", "x");
    };
    struct Change {
        std::string name;
        std::function<std::string()> state;
        std::function<void()> before;
        std::function<int()> make;
    };
    std::vector<Change> changes = {
        {"lines at the end", box, [&] { freshBox("first\nsecond\n"); },
         [&] { return ui::insertTextBoxLine(m, MAIN_LOG, -1, line + "\n" + line); }},
        {"lines at the end of a grown box", box, [&] { grownBox("first\n"); },
         [&] { return ui::insertTextBoxLine(m, MAIN_LOG, -1, line + "\n" + line); }},
        {"lines at the top of a grown box", box, [&] { grownBox("first\n"); },
         [&] { return ui::insertTextBoxLine(m, MAIN_LOG, 0, line + "\n" + line); }},
        {"lines in the middle", box, [&] { freshBox("first\nsecond\nthird\n"); },
         [&] { return ui::insertTextBoxLine(m, MAIN_LOG, 1, line + "\n" + line); }},
        {"a line replaced by several", box, [&] { freshBox("first\nsecond\nthird\n"); },
         [&] { return ui::replaceTextBoxLine(m, MAIN_LOG, 1, line + "\n" + line); }},
        {"text after an open line", box, [&] { freshBox("first\nan open line"); },
         [&] { return ui::setCtrlVal(m, MAIN_LOG, " goes on, " + line + "\n" + line + "\n" + line); }},
        {"text after an open line of a grown box", box, [&] { grownBox("an open line"); },
         [&] { return ui::setCtrlVal(m, MAIN_LOG, " goes on, " + line + "\n" + line + "\n" + line); }},
        {"text replaced", box, [&] { freshBox("first\nsecond\n"); },
         [&] { return ui::resetTextBox(m, MAIN_LOG, line + "\n" + line + "\n"); }},
        {"text typed", box, [&] { freshBox("first\nsecond\n"); },
         [&] { return ui::detail::userSetText(m, MAIN_LOG, line + "\n" + line); }},
        {"rows at the end", table, [&] { ui::deleteTableRows(t, TABLES_RESULTS, 3, -1); },
         [&] { return ui::insertTableRows(t, TABLES_RESULTS, -1, 3); }},
        {"rows at the end of a grown table",
         table,
         [&] {
             ui::deleteTableRows(t, TABLES_RESULTS, 3, -1);
             ui::insertTableRows(t, TABLES_RESULTS, -1, 1);
         },
         [&] { return ui::insertTableRows(t, TABLES_RESULTS, -1, 1); }},
        {"an item at the end", list, freshList, [&] { return ui::insertListItem(m, MAIN_MODELS, -1, line, line); }},
        {"an item at the end of a grown list", list, grownList,
         [&] { return ui::insertListItem(m, MAIN_MODELS, -1, line, line); }},
        {"an item in the middle", list, freshList, [&] { return ui::insertListItem(m, MAIN_MODELS, 1, line, line); }},
    };
    // Many lines at once, which the lines' store takes in more than one of
    // its blocks: at the top, in the middle, at the end, or in place of one.
    auto lines = [line](int n) {
        std::string text;
        for (int i = 0; i < n; ++i) text += line + " " + std::to_string(i) + "\n";
        return text;
    };
    for (const auto& [boxLines, added] : {std::pair{10, 20}, std::pair{33, 40}}) {
        const std::string of = std::to_string(added) + " lines into a box of " + std::to_string(boxLines) + ": ";
        auto before = [&, boxLines] { freshBox(lines(boxLines)); };
        const std::string text = lines(added);
        changes.push_back({of + "at the top", box, before, [&, text] { return ui::insertTextBoxLine(m, MAIN_LOG, 0, text); }});
        changes.push_back({of + "in the middle", box, before,
                           [&, text, boxLines] { return ui::insertTextBoxLine(m, MAIN_LOG, boxLines / 2, text); }});
        changes.push_back({of + "at the end", box, before, [&, text] { return ui::insertTextBoxLine(m, MAIN_LOG, -1, text); }});
        changes.push_back({of + "in place of one", box, before,
                           [&, text, boxLines] { return ui::replaceTextBoxLine(m, MAIN_LOG, boxLines / 2, text); }});
    }
    for (const Change& change : changes) {
        SCOPED_TRACE(change.name);
        change.before();
        const std::string before = change.state();
        ASSERT_EQ(change.make(), ui::UI_OK);
        const std::string after = change.state();
        ASSERT_NE(before, after);
        bool whole = false;
        long failures = 0;
        for (long n = 0; !whole && n < 1000; ++n) {
            change.before();
            ivale::testing::failNewAfter(n);
            int result = ui::UI_ERR_OUT_OF_MEMORY;
            try {
                result = change.make();
            } catch (const std::bad_alloc&) {
            }
            failures += ivale::testing::newFailureCame();
            ivale::testing::failNewAfter(-1);
            whole = result == ui::UI_OK;
            EXPECT_EQ(change.state(), whole ? after : before) << "allocation " << n;
        }
        EXPECT_TRUE(whole);
        EXPECT_GT(failures, 0);
    }
}

// A line put at the top or at the end of a text box (a fit's log puts one at
// the top at every evaluation) moves none of the lines already there, so
// that a line costs what it adds however long the box has grown
// (ui_control_growth_bench measures it).
TEST_F(UiTest, ALineAtEitherEndOfATextBoxMovesNoOtherLine) {
    const int m = load(MAIN);
    ui::resetTextBox(m, MAIN_LOG, "");
    for (int i = 0; i < 1000; ++i) ui::insertTextBoxLine(m, MAIN_LOG, -1, "line " + std::to_string(i));
    ui::detail::Panel* panel = nullptr;
    ui::detail::Control* box = nullptr;
    ASSERT_EQ(ui::detail::lookup(m, MAIN_LOG, panel, box), ui::UI_OK);
    std::vector<std::uintptr_t> where;
    for (const std::string& line : box->lines) where.push_back(reinterpret_cast<std::uintptr_t>(&line));
    for (int k = 0; k < 100; ++k) {
        ASSERT_EQ(ui::insertTextBoxLine(m, MAIN_LOG, 0, "top " + std::to_string(k)), ui::UI_OK);
        ASSERT_EQ(ui::insertTextBoxLine(m, MAIN_LOG, -1, "end " + std::to_string(k)), ui::UI_OK);
    }
    ASSERT_EQ(box->lines.size(), 1200u);
    EXPECT_EQ(box->lines.front(), "top 99");
    EXPECT_EQ(box->lines.back(), "end 99");
    int moved = 0;
    for (std::size_t i = 0; i < where.size(); ++i) {
        ASSERT_EQ(box->lines[100 + i], "line " + std::to_string(i));
        moved += reinterpret_cast<std::uintptr_t>(&box->lines[100 + i]) != where[i];
    }
    EXPECT_EQ(moved, 0) << "lines moved to make room at the ends";
}
