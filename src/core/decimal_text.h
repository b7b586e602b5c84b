#pragma once
// Numbers as the range master reads them: the shortest decimal text that reads back as the same
// value, always with a decimal part ("10.4", "9.0", "-3.2"; exponent form outside 1e-4..1e16).

#include <string>

namespace halvik {

std::string shortest_decimal_text(double value);
// Rounded to one decimal (the binary value rounded exactly, ties to even) and then written
// shortest: -3.24 -> "-3.2", 41.06 -> "41.1", 41 -> "41.0".
std::string one_decimal_text(double value);

}  // namespace halvik
