#pragma once
// Calibration files ("lastcal.cal" and the user's own): the 14 values in record order, written
// one per line in exponent form with 18 digits after the point; read as any 14 numbers
// separated by blanks or line breaks, "#" starting a comment to the end of its line.

#include <filesystem>
#include <stdexcept>
#include <string>

#include "core/models.h"

namespace halvik {

// The file is missing, unreadable, or does not hold exactly 14 numbers.
class CalibrationFileError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

std::string format_calibration(const CalibrationRecord& cal);
CalibrationRecord parse_calibration(const std::string& text);  // throws CalibrationFileError

CalibrationRecord read_calibration_file(const std::filesystem::path& file);
// Written to a temporary name and renamed, so a crash never leaves half a file.
void write_calibration_file(const std::filesystem::path& file, const CalibrationRecord& cal);

inline constexpr const char* kLastCalibrationFile = "lastcal.cal";

}  // namespace halvik
