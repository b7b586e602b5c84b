#pragma once
// Number texts of the reports.

#include <string>

namespace halvik {

// The shortest text that reads back as the same number, always with a decimal part for whole
// values: 10.4 -> "10.4", 9.0 -> "9.0", 0.1 + 0.2 -> "0.30000000000000004".
std::string decimal_text(double value);

// The value rounded to `decimals` places, written as decimal_text: (3.14159, 2) -> "3.14",
// (3.5, 2) -> "3.5".
std::string rounded_text(double value, int decimals);

// printf into a string.
std::string format_text(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace halvik
