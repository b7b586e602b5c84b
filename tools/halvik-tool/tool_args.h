#pragma once
// Argument helpers shared by the subcommands.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "core/models.h"
#include "core/settings_data.h"

namespace halvik::tool {

// A whole argument as a finite number, or nothing ("1.5x", "", "nan" are not numbers).
std::optional<double> parse_number(std::string_view text);

// A whole argument as a count or version 0..65535, or nothing.
std::optional<std::uint16_t> parse_u16(std::string_view text);

// The value of --fw VERSION, or nothing after telling the user (a usage error).
std::optional<std::uint16_t> firmware_version_option(std::string_view subcommand,
                                                     const std::string& value);

// The calibration of --cal FILE, or nothing after telling the user why it cannot be read.
std::optional<CalibrationRecord> calibration_option(std::string_view subcommand,
                                                    const std::filesystem::path& file);

// The settings a fresh station starts with, made in a temporary folder so the user's data
// directory is neither read nor written.
Settings_data fresh_settings(std::string_view subcommand);

// The face class names, comma separated, for error messages.
std::string known_faces();

}  // namespace halvik::tool
