#pragma once
// Argument helpers shared by the subcommands.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include <CLI/CLI.hpp>
#include <vector>

#include "core/models.h"
#include "core/settings_data.h"

namespace halvik::tool {

// A whole argument as a finite number, or nothing ("1.5x", "", "nan" are not numbers).
std::optional<double> parse_number(std::string_view text);

// A whole argument as a count or version 0..65535, or nothing.
std::optional<std::uint16_t> parse_u16(std::string_view text);

using Args = std::vector<std::string>;  // the arguments after the subcommand's name

// One subcommand's command line, parsed by CLI11 with the tool's own words for the mistakes:
// "--comment needs a value", "unknown option \"--bogus\"", "--fw: bad firmware version ...".
// Every error names its option and is followed by the usage line; --help prints the options.
class CommandLine {
  public:
    // usage: the synopsis after "halvik-tool ", e.g. "score CLASS X Y".
    CommandLine(std::string_view name, std::string_view usage, const std::string& description);
    CLI::App& app() { return app_; }
    // Nothing when the subcommand goes on; otherwise its exit code: 0 after --help, 2 after a
    // usage error (printed).
    std::optional<int> parse(const Args& args);
    // Prints "halvik-tool NAME: what" and the usage line; returns 2.
    int usage_error(const std::string& what) const;
    // Prints the usage line alone; returns 2.
    int usage() const;

  private:
    std::string name_;
    std::string usage_;
    CLI::App app_;
};

// Checks of an option's text, before CLI11 converts it: a whole finite number within [min, max]
// ("1.5x", "nan" and "inf" are not numbers), and a firmware version 0..65535.
CLI::Validator number_within(double min, double max);
CLI::Validator whole_number_within(double min, double max);
CLI::Validator positive_number_up_to(double max);
CLI::Validator firmware_version();

// The calibration of --cal FILE, or nothing after telling the user why it cannot be read.
std::optional<CalibrationRecord> calibration_option(std::string_view subcommand,
                                                    const std::filesystem::path& file);

// The settings a fresh station starts with, made in a temporary folder so the user's data
// directory is neither read nor written.
Settings_data fresh_settings(std::string_view subcommand);

// The face class names, comma separated, for error messages.
std::string known_faces();

}  // namespace halvik::tool
