#include "reports/report_text.h"

#include "core/decimal_text.h"

#include <charconv>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace halvik {

std::string decimal_text(double value) {
    return shortest_decimal_text(value);
}

std::string rounded_text(double value, int decimals) {
    // printf rounds the exact binary value; reading its text back gives the rounded number.
    const std::string fixed = format_text("%.*f", decimals, value);
    const double rounded = std::strtod(fixed.c_str(), nullptr);
    return decimal_text(rounded == 0.0 ? 0.0 : rounded);  // no "-0.0" for a tiny negative
}

std::string format_text(const char* format, ...) {
    va_list args;
    va_start(args, format);
    va_list again;
    va_copy(again, args);
    const int length = std::vsnprintf(nullptr, 0, format, args);
    va_end(args);
    std::vector<char> buffer(static_cast<std::size_t>(length > 0 ? length : 0) + 1);
    std::vsnprintf(buffer.data(), buffer.size(), format, again);
    va_end(again);
    return std::string(buffer.data(), buffer.size() - 1);
}

}  // namespace halvik
