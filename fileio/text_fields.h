// Numbers at the start of a text field, read with their limits: a count never
// wraps round, and a sample that is not finite or that a float cannot hold
// ("inf", "nan", "1e400", "3.5e38") is told apart from text that holds no
// number at all. Numbers are read with a decimal point whatever the C
// library's locale (fileio/point_numbers.h): "as strtod reads it" below
// means as strtod reads it in the "C" locale.
#pragma once

#include <string>


namespace ivale {

enum class Field {
    Ok,
    None,         // no number starts the text
    OutOfRange,   // a number, but outside the limits (or not finite)
};

// A decimal integer after any leading blanks, within [low, high]; `end`
// (when given) is set past it.
Field leadingInteger(const char* text, long long low, long long high, long long& value, const char** end = nullptr);

// A number in any floating notation after any leading blanks that a float
// holds as a finite value (a value too small for a float reads as 0).
Field leadingFloat(const char* text, float& value, const char** end = nullptr);

// An integer after any leading blanks, read as strtoll reads it in `base`
// (0: a "0x" prefix for hexadecimal and a leading 0 for octal; 16 allows a
// "0x" prefix): a value beyond a long long is held at the nearer limit and
// `overflow` (when given) is set true, otherwise false (never OutOfRange).
Field saturatedInteger(const char* text, int base, long long& value, const char** end = nullptr,
                       bool* overflow = nullptr);

// A number in any floating notation after any leading blanks, read as strtod
// reads it: "inf" and "nan" as themselves, a value too large as infinity and
// one too small as 0 (never OutOfRange); `outOfRange` (when given) is set
// true when it was too large or too small for a double, otherwise false.
Field leadingDouble(const char* text, double& value, const char** end = nullptr, bool* outOfRange = nullptr);
// The same read straight into a float, as strtof reads it (rounded once).
Field leadingSingle(const char* text, float& value, const char** end = nullptr);

// The same as scanf reads a "%lg" field (where it ends: scanfFloatEnd), with
// the value strtod gives that field; `end` is set where scanf stops.
Field scannedDouble(const char* text, double& value, const char** end = nullptr);
// As scanf reads a "%e" field into a float (rounded once, to float).
Field scannedFloat(const char* text, float& value, const char** end = nullptr);

// Where a scanf "%f" field at the start of `text` ends (blanks before it
// included) as the C library consumes it, which can differ from where strtod
// stops: past the "e" of "1e" or "1e+", before the "(12)" of "nan(12)";
// null when scanf reads no number there ("0x", "infin", "-").
const char* scanfFloatEnd(const char* text);

// True when `text` holds one number (blanks around it allowed); the value
// goes to `value`. Refuses empty text, trailing words, hexadecimal notation
// ("0x10") and non-finite values.
bool parseNumber(const std::string& text, double& value);
// A field of a line that is one number as a whole, by the rule of
// parseNumber, and that a float holds as a finite value: Ok; a whole number
// beyond a float or not finite ("1e400", "inf", "nan"): OutOfRange; anything
// else ("", "2.5abc", "2.5 7", "1e", "1e+", "0x10"): None. `value` is set
// only for Ok.
Field wholeFloat(const std::string& text, float& value);
// The same for a double: a whole number too large for a double or not
// finite is OutOfRange; one too small reads as strtod gives it (0 or a
// subnormal value).
Field wholeDouble(const std::string& text, double& value);
// A field that is one decimal integer as a whole (blanks around it allowed)
// within [low, high]: Ok; a whole integer outside them: OutOfRange; anything
// else ("2.5", "2,5", "7x", "0x10", ""): None. `value` is set only for Ok.
Field wholeInteger(const std::string& text, long long low, long long high, long long& value);
bool parseInt(const std::string& text, long long& value);

// Reads the fields of one line in order, as scanf would with "%d" and "%f"
// but with limits: after the first field that is missing or out of range
// every later read fails too, and result() tells which it was.
class FieldScanner {
public:
    explicit FieldScanner(const char* text) : p_(text) {}
    FieldScanner& integer(int& out, long long low = -2147483647LL - 1, long long high = 2147483647LL);
    FieldScanner& real(float& out);
    // Blanks, then exactly `word` (as a literal of a scanf format).
    FieldScanner& word(const char* word);
    // The fields exactly as scanf reads "%d" and "%f" with the C library:
    // an int beyond the range of a long wraps round as scanf stores it, a
    // float field ends where scanf ends it, and "inf" and "nan" are taken.
    FieldScanner& scanfInt(int& out);
    FieldScanner& scanfFloat(float& out);
    // Exactly `c` next, with no blanks before it (a literal of a scanf
    // format with no space before it).
    FieldScanner& literal(char c);
    bool ok() const { return result_ == Field::Ok; }
    // How many numbers were read (what scanf would return, 0 for none).
    int fields() const { return fields_; }
    Field result() const { return result_; }
    const char* rest() const { return p_; }

private:
    const char* p_;
    Field result_ = Field::Ok;
    int fields_ = 0;
};

}  // namespace ivale
