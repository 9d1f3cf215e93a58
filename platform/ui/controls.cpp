// Control values and attributes, and user entries into controls.
#include <climits>
#include <cmath>
#include <cstring>

#include "platform/ui/control_attrs.h"
#include "platform/ui/runtime.h"

namespace ivale::ui {
namespace detail {
namespace {

bool isNumericKind(int kind) { return kind == KIND_NUMERIC || kind == KIND_TOGGLE || kind == KIND_LED; }
bool isList(int kind) { return kind == KIND_RING || kind == KIND_LISTBOX; }

bool sameValue(const Value& a, const Value& b) {
    if (a.type == TYPE_STRING || b.type == TYPE_STRING)
        return a.type == b.type && a.s == b.s;
    return numericOf(a) == numericOf(b);
}

int selectItemWithValue(Panel& p, Control& c, const Value& v) {
    for (size_t i = 0; i < c.items.size(); ++i) {
        if (sameValue(c.items[i].value, v)) {
            c.index = static_cast<int>(i);
            notify(p, c, Change::ListIndex, c.index);
            return UI_OK;
        }
    }
    return UI_ERR_OUT_OF_RANGE;
}

// Programmatic set of a number.
int setNumber(int panel, int ctrl, const Value& given) {
    // lookup puts a negative error in r when it fails, and every entry point here returns that
    // error unchanged before it touches p or c.
    auto [r, p, c] = lookup(panel, ctrl);
    if (r < 0) return r;
    // A numeric control keeps its own data type. Integer and unsigned input pass their integer
    // field to makeInt, and float or double input passes its real field to makeReal.
    if (c->kind == KIND_NUMERIC) {
        c->value = (given.type == TYPE_INT || given.type == TYPE_UINT) ? makeInt(c->dataType, given.i)
                                                                       : makeReal(c->dataType, given.d);
    } else if (c->kind == KIND_TOGGLE || c->kind == KIND_LED) {
        // Toggles and LEDs hold only 0 or 1: 0.25 or -2 store 1, and zero stores 0.
        c->value = makeInt(TYPE_INT, numericOf(given) != 0.0 ? 1 : 0);
    } else if (isList(c->kind)) {
        // Lists return straight from the item search, so they get a ListIndex notice from
        // selectItemWithValue and no Value notice.
        if (c->dataType == TYPE_STRING) return UI_ERR_WRONG_TYPE;
        return selectItemWithValue(*p, *c, given);
    } else {
        return UI_ERR_WRONG_TYPE;
    }
    notify(*p, *c, Change::Value);
    return UI_OK;
}

// Programmatic read of a number.
int getNumber(int panel, int ctrl, Value& out) {
    auto [r, p, c] = lookup(panel, ctrl);
    if (r < 0) return r;
    // Numeric kinds hand back the stored Value with its own type; the typed getCtrlVal overloads
    // convert it.
    if (isNumericKind(c->kind)) {
        out = c->value;
        return UI_OK;
    }
    if (isList(c->kind)) {
        if (c->dataType == TYPE_STRING) return UI_ERR_WRONG_TYPE;
        // A selection index of -1, or one past the last item, is refused rather than read.
        if (c->index < 0 || c->index >= static_cast<int>(c->items.size())) return UI_ERR_OUT_OF_RANGE;
        out = c->items[c->index].value;
        return UI_OK;
    }
    return UI_ERR_WRONG_TYPE;
}

// Integer-typed values come back from their integer field. Real values are clamped to lo..hi and
// truncated toward zero, and NaN gives 0. With the int limits, 3.7 gives 3, -3.7 gives -3 and 5e9
// gives INT_MAX.
long long toInteger(const Value& v, double lo, double hi) {
    if (v.type == TYPE_INT || v.type == TYPE_UINT) return v.i;
    double d = v.d;
    if (std::isnan(d)) return 0;
    if (d <= lo) return static_cast<long long>(lo);
    if (d >= hi) return static_cast<long long>(hi);
    return static_cast<long long>(d);
}

Value intValue(long long v) {
    Value x;
    x.type = TYPE_INT;
    x.i = v;
    return x;
}
Value realValue(double v) {
    Value x;
    x.type = TYPE_DOUBLE;
    x.d = v;
    return x;
}

// Text writes differ by kind. A string control's value is replaced, a text box has the text
// appended and a label's caption is set. A text-valued ring or list box selects the first item
// with exactly that text.
int setText(int panel, int ctrl, const std::string& text) {
    auto [r, p, c] = lookup(panel, ctrl);
    if (r < 0) return r;
    switch (c->kind) {
        case KIND_STRING:
            c->value.s = text;
            notify(*p, *c, Change::Value);
            return UI_OK;
        case KIND_TEXTBOX:
            // A text box appends what it is given; resetTextBox replaces.
            textBoxAppend(*c, text);
            notify(*p, *c, Change::TextReset);
            return UI_OK;
        case KIND_LABEL:
            c->label = text;
            notify(*p, *c, Change::Value);
            return UI_OK;
        case KIND_RING:
        case KIND_LISTBOX: {
            if (c->dataType != TYPE_STRING) return UI_ERR_WRONG_TYPE;
            Value v;
            v.type = TYPE_STRING;
            v.s = text;
            return selectItemWithValue(*p, *c, v);
        }
        default:
            return UI_ERR_WRONG_TYPE;
    }
}

// On any error out is left as it was; for lists it receives the text of the selected item.
int getText(int panel, int ctrl, std::string& out) {
    auto [r, p, c] = lookup(panel, ctrl);
    if (r < 0) return r;
    switch (c->kind) {
        case KIND_STRING: out = c->value.s; return UI_OK;
        case KIND_TEXTBOX: out = textBoxText(*c); return UI_OK;
        case KIND_LABEL: out = c->label; return UI_OK;
        case KIND_RING:
        case KIND_LISTBOX:
            if (c->dataType != TYPE_STRING) return UI_ERR_WRONG_TYPE;
            if (c->index < 0 || c->index >= static_cast<int>(c->items.size()))
                return UI_ERR_OUT_OF_RANGE;
            out = c->items[c->index].value.s;
            return UI_OK;
        default: return UI_ERR_WRONG_TYPE;
    }
}

}  // namespace

// ------------------------------------------------------------ user entries
void tellNotANumber(const std::string& text, int dataType, double kept, int format, int precision) {
    // An empty reason from whyNotANumber means no message is shown. Otherwise the popup also
    // states the value kept, formatted with the control's data type, format and precision.
    const std::string why = whyNotANumber(text, dataType);
    if (why.empty()) return;
    frontend()->messagePopup("! Error", why + " The value stays " + formatNumber(kept, dataType, format, precision) +
                                            ".");
}

namespace {

// A number entered into a control: `written` is the number as written,
// where the control read it otherwise (`typed`).
int userSetNumber(int panel, int ctrl, double typed, double written) {
    // Entries made by the user are refused with UI_ERR_WRONG_TYPE when userMayOperate says no. On
    // success the change is notified first and the control's user events are sent after, so
    // handlers see the new value.
    auto [r, p, c] = lookup(panel, ctrl);
    if (r < 0) return r;
    if (!userMayOperate(*p, *c)) return UI_ERR_WRONG_TYPE;
    if (c->kind == KIND_NUMERIC) {
        // takeTyped gets both readings together with the control's limits, data type, format and
        // precision, and its result is the value stored.
        c->value = takeTyped(typed, written, c->min, c->max, c->dataType, c->format, c->precision);
    } else if (c->kind == KIND_TOGGLE) {
        // LEDs are not in this chain, so a user entry into one falls to the last branch and is
        // refused.
        c->value = makeInt(TYPE_INT, typed != 0.0 ? 1 : 0);
    } else if (isList(c->kind) && c->dataType != TYPE_STRING) {
        // A number entered into a numeric ring or list box selects the first item equal to it.
        // With no such item nothing is changed and no event is sent.
        r = selectItemWithValue(*p, *c, realValue(typed));
        if (r < 0) return r;
    } else {
        return UI_ERR_WRONG_TYPE;
    }
    notify(*p, *c, Change::Value);
    sendUserEvents(*p, *c);
    return UI_OK;
}

}  // namespace

// With no separate written form, the typed number serves as both readings.
int userSetNumeric(int panel, int ctrl, double typed) { return userSetNumber(panel, ctrl, typed, typed); }

int userSetText(int panel, int ctrl, const std::string& text) {
    auto [r, p, c] = lookup(panel, ctrl);
    if (r < 0) return r;
    if (!userMayOperate(*p, *c)) return UI_ERR_WRONG_TYPE;
    switch (c->kind) {
        case KIND_NUMERIC: {
            double v = 0, written = 0;
            // Text that does not read as the control's data type shows the message and leaves the
            // value as it was.
            if (!parseNumber(text, c->dataType, v)) {
                tellNotANumber(text, c->dataType, numericOf(c->value), c->format, c->precision);
                return UI_ERR_WRONG_TYPE;
            }
            // The same text read as a double gives the number as written; if that reading fails,
            // the first one stands for both.
            if (!parseNumber(text, TYPE_DOUBLE, written)) written = v;
            return userSetNumber(panel, ctrl, v, written);
        }
        case KIND_STRING:
            c->value.s = text;
            // The stored text is cut to maxLength bytes when that limit is positive, so "abcdef"
            // with a limit of 4 keeps "abcd". A limit of 0 or less sets no limit.
            if (c->maxLength > 0 && static_cast<int>(c->value.s.size()) > c->maxLength)
                c->value.s.resize(c->maxLength);
            break;
        case KIND_TEXTBOX:
            // A user entry replaces the whole text, where the programmatic setText appends. It
            // returns here without a Value notice.
            textBoxReplace(*c, text);
            notify(*p, *c, Change::TextReset);
            sendUserEvents(*p, *c);
            return UI_OK;
        case KIND_RING:
        case KIND_LISTBOX: {
            if (c->dataType != TYPE_STRING) {
                double v = 0;
                // Numeric lists read the text with their own data type. They then go through
                // userSetNumeric, which looks the control up again and checks that the user may
                // operate it before selecting.
                if (!parseNumber(text, c->dataType, v)) return UI_ERR_WRONG_TYPE;
                return userSetNumeric(panel, ctrl, v);
            }
            Value v;
            v.type = TYPE_STRING;
            v.s = text;
            r = selectItemWithValue(*p, *c, v);
            if (r < 0) return r;
            break;
        }
        default:
            return UI_ERR_WRONG_TYPE;
    }
    notify(*p, *c, Change::Value);
    sendUserEvents(*p, *c);
    return UI_OK;
}

int userSetListIndex(int panel, int ctrl, int index) {
    auto [r, p, c] = lookup(panel, ctrl);
    if (r < 0) return r;
    if (!isList(c->kind)) return UI_ERR_WRONG_TYPE;
    if (!userMayOperate(*p, *c)) return UI_ERR_WRONG_TYPE;
    // Valid indices run from 0 to items.size()-1, so an empty list refuses every index.
    if (index < 0 || index >= static_cast<int>(c->items.size())) return UI_ERR_OUT_OF_RANGE;
    c->index = index;
    notify(*p, *c, Change::ListIndex, index);
    sendUserEvents(*p, *c);
    return UI_OK;
}

int userCheckListItem(int panel, int ctrl, int index, bool checked) {
    auto [r, p, c] = lookup(panel, ctrl);
    if (r < 0) return r;
    // Only list boxes have check marks; a ring is refused with UI_ERR_WRONG_TYPE.
    if (c->kind != KIND_LISTBOX) return UI_ERR_WRONG_TYPE;
    if (!userMayOperate(*p, *c)) return UI_ERR_WRONG_TYPE;
    if (index < 0 || index >= static_cast<int>(c->items.size())) return UI_ERR_OUT_OF_RANGE;
    c->items[index].checked = checked;
    notify(*p, *c, Change::ListCheck, index);
    sendUserEvents(*p, *c);
    return UI_OK;
}

}  // namespace detail

using namespace detail;

// ------------------------------------------------------------ values
int setCtrlVal(int panel, int ctrl, int value) { return setNumber(panel, ctrl, intValue(value)); }
// Unsigned input is stored in the integer field with TYPE_UINT, which setNumber treats as integer
// input.
int setCtrlVal(int panel, int ctrl, unsigned value) {
    Value v;
    v.type = TYPE_UINT;
    v.i = value;
    return setNumber(panel, ctrl, v);
}
// Float input travels in the real field with TYPE_FLOAT, so a numeric control takes it through
// makeReal.
int setCtrlVal(int panel, int ctrl, float value) {
    Value v;
    v.type = TYPE_FLOAT;
    v.d = value;
    return setNumber(panel, ctrl, v);
}
int setCtrlVal(int panel, int ctrl, double value) { return setNumber(panel, ctrl, realValue(value)); }
int setCtrlVal(int panel, int ctrl, const std::string& value) { return setText(panel, ctrl, value); }
// A null pointer is taken as empty text.
int setCtrlVal(int panel, int ctrl, const char* value) {
    return setText(panel, ctrl, value ? std::string(value) : std::string());
}

int getCtrlVal(int panel, int ctrl, int& value) {
    Value v;
    int r = getNumber(panel, ctrl, v);
    // Real values are clamped to int range and truncated: 2.9 reads as 2 and 3e9 as INT_MAX.
    if (r == UI_OK) value = static_cast<int>(toInteger(v, INT_MIN, INT_MAX));
    return r;
}
int getCtrlVal(int panel, int ctrl, unsigned& value) {
    Value v;
    int r = getNumber(panel, ctrl, v);
    // A negative real value reads as 0, and one above UINT_MAX reads as UINT_MAX.
    if (r == UI_OK) value = static_cast<unsigned>(toInteger(v, 0, UINT_MAX));
    return r;
}
int getCtrlVal(int panel, int ctrl, float& value) {
    Value v;
    int r = getNumber(panel, ctrl, v);
    if (r == UI_OK) value = static_cast<float>(numericOf(v));
    return r;
}
int getCtrlVal(int panel, int ctrl, double& value) {
    Value v;
    int r = getNumber(panel, ctrl, v);
    if (r == UI_OK) value = numericOf(v);
    return r;
}
int getCtrlVal(int panel, int ctrl, std::string& value) { return getText(panel, ctrl, value); }
int getCtrlVal(int panel, int ctrl, char* buffer, std::size_t cap) {
    // A null buffer or a capacity of 0 is refused before any lookup, since there would be no room
    // for the terminating zero.
    if (!buffer || cap < 1) return UI_ERR_OUT_OF_RANGE;
    std::string s;
    int r = getText(panel, ctrl, s);
    if (r < 0) return r;
    // At most cap-1 bytes are copied and a zero always follows, so "hello" into a buffer of 4
    // gives "hel". On an error the buffer is not touched.
    std::size_t n = s.size() < cap - 1 ? s.size() : cap - 1;
    std::memcpy(buffer, s.data(), n);
    buffer[n] = 0;
    return UI_OK;
}

// ------------------------------------------------------------ attributes
int setCtrlAttribute(int panel, int ctrl, int attr, int value) {
    auto [r, p, c] = lookup(panel, ctrl);
    if (r < 0) return r;
    // Integer attributes go through the same double setter as real ones.
    return setAttrNumber(*p, *c, attr, static_cast<double>(value));
}

int setCtrlAttribute(int panel, int ctrl, int attr, double value) {
    auto [r, p, c] = lookup(panel, ctrl);
    if (r < 0) return r;
    return setAttrNumber(*p, *c, attr, value);
}

int setCtrlAttribute(int panel, int ctrl, int attr, const std::string& value) {
    auto [r, p, c] = lookup(panel, ctrl);
    if (r < 0) return r;
    return setAttrText(*p, *c, attr, value);
}

int setCtrlAttribute(int panel, int ctrl, int attr, const char* value) {
    return setCtrlAttribute(panel, ctrl, attr, value ? std::string(value) : std::string());
}

int getCtrlAttribute(int panel, int ctrl, int attr, int& value) {
    auto [r, p, c] = lookup(panel, ctrl);
    if (r < 0) return r;
    double d = 0;
    r = getAttrNumber(*p, *c, attr, d);
    // The double is clamped to int range and then truncated, so 1e10 reads as INT_MAX and -7.8 as
    // -7.
    if (r == UI_OK) value = static_cast<int>(d < INT_MIN ? INT_MIN : (d > INT_MAX ? INT_MAX : d));
    return r;
}

int getCtrlAttribute(int panel, int ctrl, int attr, double& value) {
    auto [r, p, c] = lookup(panel, ctrl);
    if (r < 0) return r;
    return getAttrNumber(*p, *c, attr, value);
}

int getCtrlAttribute(int panel, int ctrl, int attr, std::string& value) {
    auto [r, p, c] = lookup(panel, ctrl);
    if (r < 0) return r;
    return getAttrText(*p, *c, attr, value);
}

int getCtrlKind(int panel, int ctrl) {
    auto [r, p, c] = lookup(panel, ctrl);
    return r < 0 ? r : c->kind;
}

// Any control that lookup finds can be made active; its kind and dimming are not checked here.
int setActiveCtrl(int panel, int ctrl) {
    auto [r, p, c] = lookup(panel, ctrl);
    if (r < 0) return r;
    p->activeCtrl = ctrl;
    notify(*p, *c, Change::ActiveCtrl);
    return UI_OK;
}

// Returns the stored active control number, or a negative error when the run time has not started
// or the panel is unknown.
int getActiveCtrl(int panel) {
    if (!runTimeStarted()) return UI_ERR_NOT_STARTED;
    Panel* p = findPanel(panel);
    if (!p) return UI_ERR_NO_SUCH_PANEL;
    return p->activeCtrl;
}

}  // namespace ivale::ui
