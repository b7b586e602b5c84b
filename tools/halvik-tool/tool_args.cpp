#include "tool_args.h"

#include <charconv>
#include <cmath>

#include "faces/target_face.h"

namespace halvik::tool {

std::optional<double> parse_number(std::string_view text) {
    double value = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (text.empty() || ec != std::errc() || ptr != end || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

std::string known_faces() {
    std::string out;
    for (const std::string& name : face_class_names()) {
        if (!out.empty()) out += ", ";
        out += name;
    }
    return out;
}

}  // namespace halvik::tool
