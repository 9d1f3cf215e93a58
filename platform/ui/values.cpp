// Stored values: conversion to a control's data type, coercion of user
// entries, display text of numbers, text box contents.
#include <cctype>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/ui/runtime.h"
#include "fileio/point_numbers.h"
#include "fileio/text_fields.h"

namespace ivale::ui::detail {

namespace {
// NaN yields 0, values at or past a bound yield that bound, and others are truncated, so 3.9 gives
// 3 and -2.7 gives -2.
long long saturate(double v, double lo, double hi) {
    if (std::isnan(v)) return 0;
    if (v <= lo) return static_cast<long long>(lo);
    if (v >= hi) return static_cast<long long>(hi);
    return static_cast<long long>(v);  // truncation toward zero
}
}  // namespace

// Each known type is stored in its own field. TYPE_INT clamps to the int range. TYPE_UINT converts
// modulo 2^32, so -1 becomes 4294967295. An unknown type becomes TYPE_INT holding v unclamped.
Value makeInt(int type, long long v) {
    Value out;
    out.type = type;
    switch (type) {
        case TYPE_INT:
            out.i = v < INT_MIN ? INT_MIN : (v > INT_MAX ? INT_MAX : v);
            break;
        case TYPE_UINT:
            out.i = static_cast<unsigned>(v);
            break;
        case TYPE_FLOAT:
            out.d = static_cast<float>(v);
            break;
        case TYPE_DOUBLE:
            out.d = static_cast<double>(v);
            break;
        default:
            out.type = TYPE_INT;
            out.i = v;
    }
    return out;
}

// TYPE_INT and TYPE_UINT saturate and truncate, so -5.0 into TYPE_UINT gives 0. TYPE_FLOAT keeps
// only float precision in the double field, and any other type becomes TYPE_DOUBLE.
Value makeReal(int type, double v) {
    Value out;
    out.type = type;
    switch (type) {
        case TYPE_INT:
            out.i = saturate(v, INT_MIN, INT_MAX);
            break;
        case TYPE_UINT:
            out.i = saturate(v, 0, UINT_MAX);
            break;
        case TYPE_FLOAT:
            out.d = static_cast<double>(static_cast<float>(v));
            break;
        default:
            out.type = TYPE_DOUBLE;
            out.d = v;
    }
    return out;
}

// Whole types keep their number in i and real types in d; this reads whichever field the type
// uses.
double numericOf(const Value& v) {
    if (v.type == TYPE_INT || v.type == TYPE_UINT) return static_cast<double>(v.i);
    return v.d;
}

// NaN becomes min. Whole types are rounded with nearbyint before clamping, so under the default
// rounding 2.5 gives 2 and 150 with max 100 gives 100.
double coerce(double v, double min, double max, int dataType) {
    if (std::isnan(v)) v = min;
    if (dataType == TYPE_INT || dataType == TYPE_UINT) v = std::nearbyint(v);
    if (v < min) v = min;
    if (v > max) v = max;
    return v;
}

// Use this when what was written is the same number as what is coerced.
Value takeTyped(double typed, double min, double max, int dataType, int format, int precision) {
    return takeTyped(typed, typed, min, max, dataType, format, precision);
}

// The value taken comes from typed, but the check for a change and the warning both use written,
// which is what the user wrote.
Value takeTyped(double typed, double written, double min, double max, int dataType, int format, int precision) {
    const Value taken = makeReal(dataType, coerce(typed, min, max, dataType));
    const double value = numericOf(taken);
    // From here on typed holds the written value, so the range test and the message quote it.
    typed = written;
    const bool whole = dataType == TYPE_INT || dataType == TYPE_UINT;
    // A real box holds what is typed to its precision (a float's rounding
    // is no change); anything else it changed is said.
    const bool changed = whole ? value != typed
                               : (std::isnan(typed) || (value == 0.0) != (typed == 0.0) ||
                                  std::fabs(value - typed) > 1e-6 * std::fabs(typed));
    // No popup when nothing changed; the coerced value is returned either way.
    if (!changed) return taken;
    // A whole box shows its bounds as reals, so a fractional bound is not truncated in the
    // message.
    auto shown = [&](double v) { return formatNumber(v, whole ? TYPE_DOUBLE : dataType, format, precision); };
    char typedText[64];
    pointSnprintf(typedText, sizeof typedText, "%.10g", typed);
    std::string why;
    // The range reason comes first, then rounding. For an int box from 0 to 10, typing 3.4 takes 3
    // as "not a whole number", while 1e-50 in a float box becomes 0 and is "too small".
    if (typed < min || typed > max)
        why = "is outside what this box takes (" + shown(min) + " to " + shown(max) + ")";
    else if (whole)
        why = "is not a whole number, which this box takes";
    else
        why = "is too small for this box to hold";
    frontend()->messagePopup("! Warning", std::string("The value ") + typedText + " " + why + ": it was taken as " +
                                              formatNumber(value, dataType, format, precision) + ".");
    return taken;
}

// Whole types print the truncated integer and ignore format and precision. Precision is clamped to
// 0..17, and inf and nan print with %g.
std::string formatNumber(double v, int dataType, int format, int precision) {
    char buf[64];
    if (dataType == TYPE_INT || dataType == TYPE_UINT) {
        pointSnprintf(buf, sizeof buf, "%lld", static_cast<long long>(v));
        return buf;
    }
    if (precision < 0) precision = 0;
    if (precision > 17) precision = 17;
    if (!std::isfinite(v)) {
        pointSnprintf(buf, sizeof buf, "%g", v);
        return buf;
    }
    if (format == FORMAT_SCIENTIFIC) {
        pointSnprintf(buf, sizeof buf, "%.*e", precision, v);
        return buf;
    }
    if (format == FORMAT_ENGINEERING && v != 0.0) {
        int e = static_cast<int>(std::floor(std::log10(std::fabs(v))));
        // The exponent rounds down to a multiple of 3: for 0.00012, e is -4 and e3 is -6, giving
        // "120.000e-6" at precision 3. Zero skips this and prints in fixed notation.
        int e3 = (e >= 0 ? e / 3 : (e - 2) / 3) * 3;
        double m = v / std::pow(10.0, e3);
        pointSnprintf(buf, sizeof buf, "%.*fe%d", precision, m, e3);
        return buf;
    }
    pointSnprintf(buf, sizeof buf, "%.*f", precision, v);
    // A value that is not zero never reads as zero ("0.0000" for 1e-7): it
    // is shown in scientific notation with the box's digits.
    if (v != 0.0 && std::strpbrk(buf, "123456789") == nullptr)
        pointSnprintf(buf, sizeof buf, "%.*e", precision, v);
    return buf;
}

// Surrounding whitespace is trimmed, the rest must parse completely, and a non-finite result is
// rejected; blank text returns false and leaves out unchanged.
bool parseNumber(const std::string& text, int dataType, double& out) {
    size_t a = text.find_first_not_of(" \t\r\n");
    if (a == std::string::npos) return false;
    size_t b = text.find_last_not_of(" \t\r\n");
    const std::string t = text.substr(a, b - a + 1);
    const char* end = t.c_str();
    // A float box parses with leadingSingle, so its finiteness is judged at float width.
    if (dataType == TYPE_FLOAT) {
        float f = 0.0f;
        leadingSingle(t.c_str(), f, &end);
        if (*end != 0 || !std::isfinite(f)) return false;
        out = f;
        return true;
    }
    double d = 0.0;
    leadingDouble(t.c_str(), d, &end);
    if (*end != 0 || !std::isfinite(d)) return false;
    out = d;
    return true;
}

// Returns an empty string when the text parses or is blank, so callers treat empty as no
// complaint.
std::string whyNotANumber(const std::string& text, int dataType) {
    double ignored = 0.0;
    if (parseNumber(text, dataType, ignored)) return std::string();
    const size_t a = text.find_first_not_of(" \t\r\n");
    if (a == std::string::npos) return std::string();   // an empty box keeps its value, as leaving it does
    const std::string t = text.substr(a, text.find_last_not_of(" \t\r\n") - a + 1);
    const std::string quoted = "\"" + t + "\" was not taken: ";
    // A decimal comma, or commas between thousands: no number is guessed
    // ("1,000" is one or a thousand), the user is told how to type it.
    if (t.find(',') != std::string::npos) {
        std::string withPoint = t;
        for (char& ch : withPoint)
            if (ch == ',') ch = '.';
        const size_t comma = t.find(',');
        // With one comma, the digits right after it are counted. "1,5" suggests "1.5", but "1,000"
        // has exactly three, is ambiguous, and gets only the general advice.
        const bool oneComma = t.find(',', comma + 1) == std::string::npos;
        size_t digits = 0;
        while (comma + 1 + digits < t.size() && std::isdigit(static_cast<unsigned char>(t[comma + 1 + digits])))
            ++digits;
        double value = 0.0;
        if (oneComma && digits != 3 && parseNumber(withPoint, TYPE_DOUBLE, value))
            return quoted + "numbers are typed with a decimal point, not a comma (" + withPoint + ").";
        return quoted + "numbers are typed with a decimal point and without commas between thousands (1.5, 1000).";
    }
    double value = 0.0;
    const char* end = t.c_str();
    // A leading number counts only if leadingDouble returned Field::Ok and consumed at least one
    // character.
    const bool leading = leadingDouble(t.c_str(), value, &end) == Field::Ok && end != t.c_str();
    // Trailing text is quoted on its own, so "12abc" reports "abc" after 12.
    if (leading && *end != 0) {
        std::string number(t.c_str(), end);
        return quoted + "\"" + std::string(end) + "\" after " + number + " is not part of a number.";
    }
    // The whole text was read but parseNumber refused it: an explicit infinity is called not
    // finite, and anything else is an overflow. NaN falls through to the last message.
    if (leading && !std::isnan(value)) {
        std::string lower = t;
        for (char& ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        if (std::isinf(value) && lower.find("inf") != std::string::npos) return quoted + "it is not a finite number.";
        return quoted + "it is beyond the largest number this box holds (" +
               (dataType == TYPE_FLOAT ? "3.4e38" : "1.8e308") + ").";
    }
    return quoted + "it is not a number.";
}

// Lines are joined with '\n', and the last line ends with one only when lastOpen is false:
// {"a","b"} gives "a\nb" when open and "a\nb\n" when not.
std::string textBoxText(const Control& c) {
    std::string s;
    for (size_t i = 0; i < c.lines.size(); ++i) {
        s += c.lines[i];
        if (i + 1 < c.lines.size() || !c.lastOpen) s += '\n';
    }
    return s;
}

}  // namespace ivale::ui::detail
