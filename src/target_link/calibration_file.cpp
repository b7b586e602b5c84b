/*
 * Turns a calibration record into text and back, and moves that text to and from disk. Reading
 * loads the whole file before parsing, so a bad file yields an exception and not a partial record.
 * Writing puts the formatted record into a neighbouring temporary file and then renames it over
 * the real one. Reading problems surface as CalibrationFileError, writing problems as
 * filesystem_error.
 */
#include "target_link/calibration_file.h"

#include <charconv>
#include <cmath>
#include <fstream>
#include <iterator>
#include <sstream>
#include <system_error>
#include <vector>

namespace halvik {

std::string format_calibration(const CalibrationRecord& cal) {
    std::string text;
    for (double value : cal.values()) {
        // The longest result is 26 characters: sign, digit, point, 18 digits and an exponent such
        // as e-308, so to_chars cannot run out of room.
        char buffer[64];
        // to_chars, unlike printf, ignores the user's locale: the point is always a point.
        const auto result =
            std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific, 18);
        text.append(buffer, result.ptr);
        text += '\n';
    }
    return text;
}

CalibrationRecord parse_calibration(const std::string& text) {
    std::vector<double> numbers;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        // Without a '#', find gives npos and substr keeps the whole line.
        line = line.substr(0, line.find('#'));
        std::istringstream words(line);
        std::string word;
        while (words >> word) {
            double value = 0;
            const char* begin = word.data();
            const char* end = begin + word.size();
            // from_chars takes no plus sign; a sign after it is no number at all ("+-5").
            if (*begin == '+' && end - begin > 1 && begin[1] != '-') {
                ++begin;
            }
            const auto result = std::from_chars(begin, end, value);
            // from_chars stops at the first character it cannot use, so "1.5x" fails the end
            // check; it also accepts "inf" and "nan", which isfinite turns away.
            if (result.ec != std::errc() || result.ptr != end || !std::isfinite(value)) {
                throw CalibrationFileError("not a number: \"" + word + "\"");
            }
            numbers.push_back(value);
        }
    }
    // Must come before the copy, which would overrun the fixed array on a 15th number.
    if (numbers.size() != CalibrationRecord::kCount) {
        throw CalibrationFileError("a calibration holds 14 numbers, the file holds " +
                                   std::to_string(numbers.size()));
    }
    std::array<double, CalibrationRecord::kCount> values{};
    std::copy(numbers.begin(), numbers.end(), values.begin());
    return CalibrationRecord::from_values(values);
}

CalibrationRecord read_calibration_file(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        throw CalibrationFileError("cannot read " + file.string());
    }
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return parse_calibration(text);
}

void write_calibration_file(const std::filesystem::path& file, const CalibrationRecord& cal) {
    auto temporary = file;
    temporary += ".new";
    // A failed write leaves the earlier file and no half-written temporary.
    auto fail = [&](std::error_code error) {
        std::error_code ignored;
        std::filesystem::remove(temporary, ignored);
        throw std::filesystem::filesystem_error("cannot write the calibration file", temporary,
                                                error);
    };
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << format_calibration(cal);
        // Closing flushes the buffer, so a full disk shows in the stream state before the rename
        // replaces the good file.
        out.close();
        if (!out) fail(std::make_error_code(std::errc::io_error));
    }
    std::error_code renamed;
    std::filesystem::rename(temporary, file, renamed);
    if (renamed) fail(renamed);
}

}  // namespace halvik
