/*
 * Turns command-line text into checked values for the subcommands and makes the default settings
 * they work with. The number helpers build on each other: the firmware option uses the 16-bit
 * parse, which uses the general one, so a single rule decides what a number is. The plain parsers
 * fail silently with an empty result, while the option helpers also print a line naming the
 * subcommand on standard error.
 */
#include "tool_args.h"

#include <stdlib.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <stdexcept>

#include "core/console.h"
#include "faces/target_face.h"
#include "target_link/calibration_file.h"

namespace halvik::tool {

std::optional<double> parse_number(std::string_view text) {
    double value = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    // from_chars stops at the first character it cannot use, hence the test against end. It also
    // accepts "inf" and "nan", which only isfinite turns away.
    if (text.empty() || ec != std::errc() || ptr != end || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

std::optional<std::uint16_t> parse_u16(std::string_view text) {
    const auto value = parse_number(text);
    // The range is tested first, so the cast is always defined. "1500.5" is refused because it
    // truncates to 1500, while "1e3" passes as 1000.
    if (!value || *value < 0 || *value > 65535 || *value != static_cast<long>(*value)) {
        return std::nullopt;
    }
    return static_cast<std::uint16_t>(*value);
}

std::optional<std::uint16_t> firmware_version_option(std::string_view subcommand,
                                                     const std::string& value) {
    const auto version = parse_u16(value);
    if (!version) {
        std::fprintf(stderr, "halvik-tool %.*s: bad firmware version \"%s\"\n",
                     static_cast<int>(subcommand.size()), subcommand.data(), value.c_str());
    }
    return version;
}

std::optional<CalibrationRecord> calibration_option(std::string_view subcommand,
                                                    const std::filesystem::path& file) {
    try {
        return read_calibration_file(file);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "halvik-tool %.*s: %s\n", static_cast<int>(subcommand.size()),
                     subcommand.data(), e.what());
        return std::nullopt;
    }
}

Settings_data fresh_settings(std::string_view subcommand) {
    std::string pattern =
        (std::filesystem::temp_directory_path() / ("halvik-" + std::string(subcommand) + "-XXXXXX"))
            .string();
    // mkdtemp writes the chosen name over the X's in place, so pattern is the real path only after
    // this call.
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("no temporary directory");
    const std::filesystem::path dir = pattern;
    // The store's notes about its fresh files would only clutter the output.
    auto previous = console::set_sink([](const std::string&) {});
    Settings_data settings(dir);
    console::set_sink(std::move(previous));
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
    return settings;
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
