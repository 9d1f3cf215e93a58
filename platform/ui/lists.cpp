// Text boxes (lines) and the items of rings and list boxes.
#include "platform/ui/runtime.h"

#include <algorithm>
#include <deque>
#include <iterator>
#include <type_traits>

namespace ivale::ui {

using namespace detail;

namespace {

// Always returns at least one piece, and a trailing newline yields a final empty piece: "" gives
// {""}, "a\n" gives {"a",""} and "a\nb" gives {"a","b"}.
std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> out;
    size_t pos = 0;
    for (;;) {
        size_t nl = text.find('\n', pos);
        if (nl == std::string::npos) {
            out.push_back(text.substr(pos));
            return out;
        }
        out.push_back(text.substr(pos, nl - pos));
        pos = nl + 1;
    }
}

// `pieces` put into `lines` at `at`, whole or not at all: a deque that runs
// out of memory while it makes room is left as it was, and moving a string
// never fails. At either end no line already there is moved.
void insertLines(std::deque<std::string>& lines, std::size_t at, std::vector<std::string>&& pieces) {
    static_assert(std::is_nothrow_move_constructible_v<std::string> && std::is_nothrow_move_assignable_v<std::string>);
    // The position is clamped to the size, so any `at` past the end appends.
    lines.insert(lines.begin() + std::ptrdiff_t(std::min(at, lines.size())), std::make_move_iterator(pieces.begin()),
                 std::make_move_iterator(pieces.end()));
}

// `text` put after `lines`, whole or not at all: its first line joins an
// open last line, its last line stays open when no newline ends it.
void appendText(std::deque<std::string>& lines, bool& lastOpen, const std::string& text) {
    // Empty text changes nothing, not even lastOpen. Example: lines {"x"} open, text "y\nz" gives
    // pieces {"y","z"} that stay open. "y" is held back, {"z"} is appended and "x" becomes "xy",
    // giving {"xy","z"} still open. Text "y\n" gives {"y",""}, and popping the empty piece closes
    // the line.
    if (text.empty()) return;
    auto pieces = splitLines(text);
    const bool open = !pieces.back().empty();
    if (!open) pieces.pop_back();
    // Room for the first line in the open last line, then for the others.
    const bool join = lastOpen && !lines.empty();
    // Taken before the insert. With no lines it wraps, but it is only used when join holds, which
    // needs at least one line.
    const std::size_t last = lines.size() - 1;
    std::string first;
    if (join) {
        // Reserving first means the only allocation that can fail happens before anything changes,
        // and the later += cannot reallocate.
        lines.back().reserve(lines.back().size() + pieces.front().size());
        first.swap(pieces.front());
        pieces.erase(pieces.begin());
    }
    insertLines(lines, lines.size(), std::move(pieces));
    // The join comes after the insert so a failed insert leaves the last line untouched.
    if (join) lines[last] += first;
    lastOpen = open;
}

Found textBox(int panel, int ctrl) { return lookupKind(panel, ctrl, KIND_TEXTBOX); }

// Lookup errors pass through unchanged. A found control that is neither a ring nor a list box is
// reported as the wrong type.
Found listCtrl(int panel, int ctrl) {
    Found f = lookup(panel, ctrl);
    if (f.err == UI_OK && f.c->kind != KIND_RING && f.c->kind != KIND_LISTBOX)
        f.err = UI_ERR_WRONG_TYPE;
    return f;
}

int insertItem(int panel, int ctrl, int index, const std::string& label, const Value& v) {
    auto [r, p, c] = listCtrl(panel, ctrl);
    if (r < 0) return r;
    const bool textList = c->dataType == TYPE_STRING;
    // String-typed controls take only string values, and numeric controls take only numeric ones.
    if (textList != (v.type == TYPE_STRING)) return UI_ERR_WRONG_TYPE;
    const int n = static_cast<int>(c->items.size());
    if (index < -1 || index > n) return UI_ERR_OUT_OF_RANGE;
    if (index == -1) index = n;
    // The item or nothing.
    std::vector<ListItem> item(1);
    item[0].label = label;
    // Numeric values are converted to the control's own data type through makeInt or makeReal.
    item[0].value = textList ? v : (v.type == TYPE_INT ? makeInt(c->dataType, v.i) : makeReal(c->dataType, v.d));
    Grown<ListItem>(c->items, std::move(item)).takeInto(c->items, std::size_t(index));
    // The first item into an empty list becomes selected. An insert at or before the selection
    // shifts it so the same item stays selected: with 3 items and selection 1, inserting at 1
    // moves it to 2.
    if (c->index < 0) c->index = 0;
    else if (index <= c->index && n > 0) ++c->index;
    notify(*p, *c, Change::Items);
    return UI_OK;
}

int valueAt(int panel, int ctrl, int index, Value& out) {
    auto [r, p, c] = listCtrl(panel, ctrl);
    if (r < 0) return r;
    if (index < 0 || index >= static_cast<int>(c->items.size())) return UI_ERR_OUT_OF_RANGE;
    out = c->items[index].value;
    return UI_OK;
}

}  // namespace

// ------------------------------------------------------------ text boxes
namespace detail {

// A last line with no closing newline stays open, so the next append continues it.
void textBoxAppend(Control& c, const std::string& text) { appendText(c.lines, c.lastOpen, text); }

// Builds into a fresh deque and swaps it in, so a failure leaves the old lines and lastOpen
// unchanged. Empty text leaves no lines and a closed last line.
void textBoxReplace(Control& c, const std::string& text) {
    std::deque<std::string> lines;
    bool lastOpen = false;
    appendText(lines, lastOpen, text);
    c.lines.swap(lines);
    c.lastOpen = lastOpen;
}

}  // namespace detail

// Newlines split the text into several lines placed at `index`, and -1 or the line count appends.
// A trailing newline adds an empty line, so "a\n" inserts "a" and "". One line is notified as an
// insert at its index and several as a reset.
int insertTextBoxLine(int panel, int ctrl, int index, const std::string& text) {
    auto [r, p, c] = textBox(panel, ctrl);
    if (r < 0) return r;
    const int n = static_cast<int>(c->lines.size());
    if (index < -1 || index > n) return UI_ERR_OUT_OF_RANGE;
    auto pieces = splitLines(text);
    const std::size_t count = pieces.size();
    if (index == -1) index = n;
    // All the lines or none.
    insertLines(c->lines, std::size_t(index), std::move(pieces));
    // After an append the last line counts as closed, so a later textBoxAppend starts a new line.
    if (index == n) c->lastOpen = false;
    if (count == 1) notify(*p, *c, Change::TextInsert, index);
    else notify(*p, *c, Change::TextReset);
    return UI_OK;
}

int replaceTextBoxLine(int panel, int ctrl, int index, const std::string& text) {
    auto [r, p, c] = textBox(panel, ctrl);
    if (r < 0) return r;
    if (index < 0 || index >= static_cast<int>(c->lines.size())) return UI_ERR_OUT_OF_RANGE;
    auto pieces = splitLines(text);
    if (pieces.size() > 1) {
        // All the lines or none: the others put in after it, then the
        // line itself replaced (which cannot fail).
        std::string first = std::move(pieces[0]);
        pieces.erase(pieces.begin());
        insertLines(c->lines, std::size_t(index) + 1, std::move(pieces));
        c->lines[std::size_t(index)].swap(first);
        notify(*p, *c, Change::TextReset);
    } else {
        // A single piece is swapped in, and the old text goes away with `pieces`.
        c->lines[index].swap(pieces[0]);
        notify(*p, *c, Change::TextReplace, index);
    }
    return UI_OK;
}

int deleteTextBoxLine(int panel, int ctrl, int index) {
    auto [r, p, c] = textBox(panel, ctrl);
    if (r < 0) return r;
    if (index < 0 || index >= static_cast<int>(c->lines.size())) return UI_ERR_OUT_OF_RANGE;
    c->lines.erase(c->lines.begin() + index);
    // The open flag is cleared only once the box is empty.
    if (c->lines.empty()) c->lastOpen = false;
    notify(*p, *c, Change::TextDelete, index);
    return UI_OK;
}

int getNumTextBoxLines(int panel, int ctrl, int& count) {
    auto [r, p, c] = textBox(panel, ctrl);
    if (r < 0) return r;
    count = static_cast<int>(c->lines.size());
    return UI_OK;
}

int getTextBoxLine(int panel, int ctrl, int index, std::string& text) {
    auto [r, p, c] = textBox(panel, ctrl);
    if (r < 0) return r;
    if (index < 0 || index >= static_cast<int>(c->lines.size())) return UI_ERR_OUT_OF_RANGE;
    text = c->lines[index];
    return UI_OK;
}

int resetTextBox(int panel, int ctrl, const std::string& text) {
    auto [r, p, c] = textBox(panel, ctrl);
    if (r < 0) return r;
    textBoxReplace(*c, text);
    notify(*p, *c, Change::TextReset);
    return UI_OK;
}

// ------------------------------------------------------------ rings, list boxes
int insertListItem(int panel, int ctrl, int index, const std::string& label, int value) {
    Value v;
    v.type = TYPE_INT;
    v.i = value;
    return insertItem(panel, ctrl, index, label, v);
}

int insertListItem(int panel, int ctrl, int index, const std::string& label, double value) {
    Value v;
    v.type = TYPE_DOUBLE;
    v.d = value;
    return insertItem(panel, ctrl, index, label, v);
}

int insertListItem(int panel, int ctrl, int index, const std::string& label, const std::string& value) {
    Value v;
    v.type = TYPE_STRING;
    v.s = value;
    return insertItem(panel, ctrl, index, label, v);
}

int deleteListItem(int panel, int ctrl, int index, int count) {
    auto [r, p, c] = listCtrl(panel, ctrl);
    if (r < 0) return r;
    const int n = static_cast<int>(c->items.size());
    if (index < 0 || index >= n || count < -1) return UI_ERR_OUT_OF_RANGE;
    // A count of -1, or one running past the end, is clamped to the end. A count of 0 deletes
    // nothing but still notifies.
    if (count == -1 || index + count > n) count = n - index;
    c->items.erase(c->items.begin() + index, c->items.begin() + index + count);
    // A selection after the range moves down by `count`, and one inside it moves to `index`. It is
    // then clamped to the last item, or -1 when the list is empty. Example: 5 items with selection
    // 4, deleting from 3 with count -1, gives count 2, selection 3, then clamped to 2.
    if (c->index >= index + count) c->index -= count;
    else if (c->index >= index) c->index = index;
    if (c->index >= static_cast<int>(c->items.size())) c->index = static_cast<int>(c->items.size()) - 1;
    notify(*p, *c, Change::Items);
    return UI_OK;
}

int clearListCtrl(int panel, int ctrl) {
    auto [r, p, c] = listCtrl(panel, ctrl);
    if (r < 0) return r;
    c->items.clear();
    // -1 marks no selection; getCtrlIndex reports it as is.
    c->index = -1;
    notify(*p, *c, Change::Items);
    return UI_OK;
}

int getNumListItems(int panel, int ctrl, int& count) {
    auto [r, p, c] = listCtrl(panel, ctrl);
    if (r < 0) return r;
    count = static_cast<int>(c->items.size());
    return UI_OK;
}

int getCtrlIndex(int panel, int ctrl, int& index) {
    auto [r, p, c] = listCtrl(panel, ctrl);
    if (r < 0) return r;
    index = c->index;
    return UI_OK;
}

int setCtrlIndex(int panel, int ctrl, int index) {
    auto [r, p, c] = listCtrl(panel, ctrl);
    if (r < 0) return r;
    // Only existing items can be selected, so -1 cannot be set here.
    if (index < 0 || index >= static_cast<int>(c->items.size())) return UI_ERR_OUT_OF_RANGE;
    c->index = index;
    notify(*p, *c, Change::ListIndex, index);
    return UI_OK;
}

int getLabelFromIndex(int panel, int ctrl, int index, std::string& label) {
    auto [r, p, c] = listCtrl(panel, ctrl);
    if (r < 0) return r;
    if (index < 0 || index >= static_cast<int>(c->items.size())) return UI_ERR_OUT_OF_RANGE;
    label = c->items[index].label;
    return UI_OK;
}

int getValueFromIndex(int panel, int ctrl, int index, int& value) {
    Value v;
    int r = valueAt(panel, ctrl, index, v);
    if (r < 0) return r;
    if (v.type == TYPE_STRING) return UI_ERR_WRONG_TYPE;
    // A double is truncated toward zero, so 2.9 gives 2 and -2.9 gives -2.
    value = v.type == TYPE_INT ? static_cast<int>(v.i) : static_cast<int>(v.d);
    return UI_OK;
}

int getValueFromIndex(int panel, int ctrl, int index, double& value) {
    Value v;
    int r = valueAt(panel, ctrl, index, v);
    if (r < 0) return r;
    if (v.type == TYPE_STRING) return UI_ERR_WRONG_TYPE;
    value = numericOf(v);
    return UI_OK;
}

int getValueFromIndex(int panel, int ctrl, int index, std::string& value) {
    Value v;
    int r = valueAt(panel, ctrl, index, v);
    if (r < 0) return r;
    if (v.type != TYPE_STRING) return UI_ERR_WRONG_TYPE;
    value = v.s;
    return UI_OK;
}

int isListItemChecked(int panel, int ctrl, int index, int& checked) {
    auto [r, p, c] = listCtrl(panel, ctrl);
    if (r < 0) return r;
    if (index < 0 || index >= static_cast<int>(c->items.size())) return UI_ERR_OUT_OF_RANGE;
    checked = c->items[index].checked ? 1 : 0;
    return UI_OK;
}

int checkListItem(int panel, int ctrl, int index, int checked) {
    auto [r, p, c] = listCtrl(panel, ctrl);
    if (r < 0) return r;
    if (index < 0 || index >= static_cast<int>(c->items.size())) return UI_ERR_OUT_OF_RANGE;
    // Any nonzero value counts as checked.
    c->items[index].checked = checked != 0;
    notify(*p, *c, Change::ListCheck, index);
    return UI_OK;
}

}  // namespace ivale::ui
