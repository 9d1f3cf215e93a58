// Numbers written so that they read back exactly. See exact_numbers.h.
#include "fileio/exact_numbers.h"

#include <string_view>

namespace ivale {

namespace {

// Longer texts of the format's own notation are needlessly long: the
// shortest exact text is written instead.
constexpr std::size_t LONGEST_NUMBER = 24;

template <typename T>
bool readsBackAs(std::string_view text, T value) {
    T back{};
    const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), back);
    return ec == std::errc() && ptr == text.data() + text.size() && back == value;
}

template <typename T>
std::string exactText(T value, std::chars_format format, int precision) {
    char text[64];
    auto r = std::to_chars(text, text + sizeof text, static_cast<double>(value), format, precision);
    std::string_view written(text, static_cast<std::size_t>(r.ptr - text));
    if (r.ec != std::errc() || written.size() > LONGEST_NUMBER || !readsBackAs(written, value)) {
        r = std::to_chars(text, text + sizeof text, value);
        written = std::string_view(text, static_cast<std::size_t>(r.ptr - text));
    }
    return std::string(written);
}

}  // namespace

std::string exactNumberText(double value, std::chars_format format, int precision) {
    return exactText(value, format, precision);
}

std::string exactNumberText(float value, std::chars_format format, int precision) {
    return exactText(value, format, precision);
}

std::string shortestFloatText(float value) {
    if (value != value) return "nan";
    char text[64];
    const std::to_chars_result r = std::to_chars(text, text + sizeof text, value);
    return std::string(text, r.ptr);
}

}  // namespace ivale
