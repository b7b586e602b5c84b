/*
 * Turns doubles into text by taking the shortest round-trip digits in scientific form and placing
 * the decimal point by hand. One-decimal rounding feeds its result back through the same routine,
 * so both share one format.
 */
#include "core/decimal_text.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace halvik {

std::string shortest_decimal_text(double value) {
    if (std::isnan(value)) {
        return "nan";
    }
    if (std::isinf(value)) {
        return value > 0 ? "inf" : "-inf";
    }
    char buffer[64];
    auto [end, ec] =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
    const std::string sci(buffer, end);
    const auto e = sci.find('e');
    const int exponent = std::stoi(sci.substr(e + 1));
    // 1e15 is still written out in full, while 1e16 keeps its exponent form.
    if (exponent < -4 || exponent >= 16) {
        return sci;
    }
    std::string mantissa = sci.substr(0, e);
    // The sign is read from the text, so negative zero keeps it: -0.04 to one decimal becomes
    // "-0.0".
    const bool negative = mantissa.front() == '-';
    std::string digits;
    for (char c : mantissa) {
        if (c >= '0' && c <= '9') digits += c;
    }
    std::string text;
    if (exponent < 0) {
        // 0.00012 has exponent -4 and digits 12, so three zeros go in front of them.
        text = "0." + std::string(static_cast<std::size_t>(-exponent - 1), '0') + digits;
    } else {
        const auto whole = static_cast<std::size_t>(exponent) + 1;
        // 41 has digits 41 and two whole places, so ".0" is added; 10.4 has digits 104 and is
        // split after the second.
        text = digits.size() <= whole ? digits + std::string(whole - digits.size(), '0') + ".0"
                                      : digits.substr(0, whole) + "." + digits.substr(whole);
    }
    return negative ? "-" + text : text;
}

std::string one_decimal_text(double value) {
    if (!std::isfinite(value)) {
        return shortest_decimal_text(value);
    }
    // printf rounds the exact binary value, ties to even, as a correctly rounded round() does.
    char buffer[400];
    // The largest double has 309 whole digits, which fit with sign, point, decimal and terminator.
    std::snprintf(buffer, sizeof buffer, "%.1f", value);
    return shortest_decimal_text(std::strtod(buffer, nullptr));
}

}  // namespace halvik
