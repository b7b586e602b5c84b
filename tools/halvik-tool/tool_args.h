#pragma once
// Argument helpers shared by the subcommands.

#include <optional>
#include <string>
#include <string_view>

namespace halvik::tool {

// A whole argument as a finite number, or nothing ("1.5x", "", "nan" are not numbers).
std::optional<double> parse_number(std::string_view text);

// The face class names, comma separated, for error messages.
std::string known_faces();

}  // namespace halvik::tool
