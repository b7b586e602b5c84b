/*
 * Turns argument text into checked values and mistakes into the tool's own messages. The
 * validators run inside CLI11 while CommandLine::parse works through the arguments, and parse
 * turns their complaints into a printed error and an exit code. Number checks all rest on
 * parse_number, so every option agrees on what a number is. The remaining helpers give subcommands
 * a calibration, default settings and the list of faces.
 */
#include "tool_args.h"

#include <stdlib.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <stdexcept>

#include "core/console.h"
#include "faces/target_face.h"
#include "target_link/calibration_file.h"

namespace halvik::tool {

// from_chars ignores the locale, so the decimal separator is always a point. It skips no leading
// space and takes no leading plus sign.
std::optional<double> parse_number(std::string_view text) {
    double value = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    // from_chars stops at the first character it cannot use, so `ptr != end` is what refuses
    // "1.5x". It does accept "inf" and "nan", which isfinite turns away.
    if (text.empty() || ec != std::errc() || ptr != end || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

// Goes by value, not spelling: "12.0" gives 12 and "1.5" nothing. The range is tested before the
// cast to long, which is undefined for a double that does not fit.
std::optional<std::uint16_t> parse_u16(std::string_view text) {
    const auto value = parse_number(text);
    if (!value || *value < 0 || *value > 65535 || *value != static_cast<long>(*value)) {
        return std::nullopt;
    }
    return static_cast<std::uint16_t>(*value);
}

CommandLine::CommandLine(std::string_view name, std::string_view usage,
                         const std::string& description)
    : name_(name), usage_(usage), app_(description, "halvik-tool " + std::string(name)) {
    // Unknown options are told in the tool's words below, not CLI11's.
    app_.allow_extras();
    app_.footer("usage: halvik-tool " + usage_);
}

int CommandLine::usage() const {
    std::fprintf(stderr, "usage: halvik-tool %s\n", usage_.c_str());
    return 2;
}

int CommandLine::usage_error(const std::string& what) const {
    std::fprintf(stderr, "halvik-tool %s: %s\n", name_.c_str(), what.c_str());
    return usage();
}

// CallForHelp and ArgumentMismatch both derive from ParseError, so their handlers must stay ahead
// of the general one.
std::optional<int> CommandLine::parse(const Args& args) {
    std::vector<std::string> reversed(args.rbegin(), args.rend());  // CLI11 takes them so
    try {
        app_.parse(reversed);
    } catch (const CLI::CallForHelp&) {
        std::fputs(app_.help().c_str(), stdout);
        return 0;
    } catch (const CLI::ArgumentMismatch& e) {
        // "-o: 1 required TEXT missing": an option at the end without its value.
        const std::string text = e.what();
        const auto colon = text.find(':');
        if (colon != std::string::npos && text.find("missing") != std::string::npos) {
            return usage_error(text.substr(0, colon) + " needs a value");
        }
        return usage_error(text);
    } catch (const CLI::ParseError& e) {
        return usage_error(e.what());  // names the option: "--fw: bad firmware version ..."
    }
    // Extras starting with a dash are unknown options. A lone "-" and plain words stay in
    // remaining() for the subcommand to judge.
    for (const std::string& extra : app_.remaining()) {
        if (extra.starts_with("-") && extra.size() > 1) {
            return usage_error("unknown option \"" + extra + "\"");
        }
    }
    return std::nullopt;
}

namespace {

// Follows CLI11's convention for validators: an empty string accepts the text, anything else is
// the error message. "0" checked as a whole number from 1 to 1e7 gives `"0" is not a whole number
// 1..10000000`; plain %g would print the bound as 1e+07.
std::string number_check(const std::string& text, double min, double max, bool whole) {
    const auto value = parse_number(text);
    if (!value || *value < min || *value > max || (whole && *value != std::floor(*value))) {
        char range[80];
        const char* kind = whole ? "a whole number" : "a number";
        // The largest double as `max` stands for no upper limit, and the message then names only
        // the lower one.
        if (max == std::numeric_limits<double>::max()) {
            std::snprintf(range, sizeof range, "%s of at least %.10g", kind, min);
        } else {
            std::snprintf(range, sizeof range, "%s %.10g..%.10g", kind, min, max);
        }
        return "\"" + text + "\" is not " + range;
    }
    return {};
}

}  // namespace

CLI::Validator number_within(double min, double max) {
    return CLI::Validator(
        [min, max](std::string& text) { return number_check(text, min, max, false); }, "NUMBER");
}

CLI::Validator whole_number_within(double min, double max) {
    return CLI::Validator(
        [min, max](std::string& text) { return number_check(text, min, max, true); }, "COUNT");
}

// Has a check of its own because its lower bound is excluded, while number_check accepts both ends
// of its range.
CLI::Validator positive_number_up_to(double max) {
    return CLI::Validator(
        [max](std::string& text) {
            const auto value = parse_number(text);
            if (!value || *value <= 0 || *value > max) {
                char range[64];
                std::snprintf(range, sizeof range, "a number above 0 up to %g", max);
                return "\"" + text + "\" is not " + range;
            }
            return std::string();
        },
        "NUMBER");
}

CLI::Validator firmware_version() {
    return CLI::Validator(
        [](std::string& text) {
            return parse_u16(text) ? std::string() : "bad firmware version \"" + text + "\"";
        },
        "VERSION");
}

// Any exception from the reader becomes one printed line and an empty result, so the caller only
// has to return its exit code.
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
    // mkdtemp overwrites the six X's in place, so the pattern has to be a writable string and
    // `dir` is taken from it only afterwards.
    std::string pattern =
        (std::filesystem::temp_directory_path() / ("halvik-" + std::string(subcommand) + "-XXXXXX"))
            .string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("no temporary directory");
    const std::filesystem::path dir = pattern;
    // The store's notes about its fresh files would only clutter the output.
    auto previous = console::set_sink([](const std::string&) {});
    // Constructed while the console is muted and the folder exists; the returned settings outlive
    // that folder.
    Settings_data settings(dir);
    console::set_sink(std::move(previous));
    // A folder that cannot be removed is no reason to fail, so the error is dropped.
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
