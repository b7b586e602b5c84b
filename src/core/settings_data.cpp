/*
 * Loads the station's settings when a Settings_data is built and writes them back as plain text,
 * one value per line, where a line's position decides which field it belongs to. One table of
 * member pointers drives both the reader and the writer, so the two agree on order and types. The
 * constructor reads the settings, rewrites them if they needed repair, then reads the two printer
 * factors, which are not saved here. Saves share one writer that replaces the file by a rename;
 * its callers differ in the master address they pass, the one in memory or the one last read or
 * stored.
 */
#include "core/settings_data.h"

#include "core/decimal_text.h"

#include <charconv>
#include <cmath>
#include <exception>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string_view>
#include <type_traits>
#include <vector>

#include "core/console.h"

namespace halvik {
namespace {

constexpr const char* kSettingsFile = "settings_v46.txt";
constexpr const char* kPrinterFile = "printer_cal.txt";

// The result is a view into the caller's text, so that text must outlive it. Carriage return
// counts as a blank, so CR LF files read like LF files; text made only of blanks gives an empty
// view.
std::string_view strip(std::string_view s) {
    constexpr std::string_view blanks = " \t\r\n\v\f";
    const auto first = s.find_first_not_of(blanks);
    if (first == std::string_view::npos) {
        return {};
    }
    const auto last = s.find_last_not_of(blanks);
    return s.substr(first, last - first + 1);
}

std::optional<int> parse_int(std::string_view s) {
    // from_chars does not accept a leading plus sign, so "+12" is cut to "12" first.
    if (!s.empty() && s.front() == '+') {
        s.remove_prefix(1);
    }
    int value = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    // The whole text must be used up: "12" gives 12, while "12a" stops early, "" has no digits and
    // "99999999999" overflows an int, so those three give nullopt.
    if (s.empty() || ec != std::errc{} || end != s.data() + s.size()) {
        return std::nullopt;
    }
    return value;
}

// A finite decimal number; "nan" and "inf" would poison every position they scale.
std::optional<double> parse_number(std::string_view s) {
    if (!s.empty() && s.front() == '+') {
        s.remove_prefix(1);
    }
    double value = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    if (s.empty() || ec != std::errc{} || end != s.data() + s.size() || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

// "1", "1000", "87.5": a limit or a default as a person writes it.
std::string plain_number(double value) {
    // to_chars writes the shortest text that reads back as the same double, 24 characters at the
    // longest, and adds no terminating zero, hence the end pointer below.
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

std::string bool_text(bool value) {
    return value ? "True" : "False";
}

std::vector<std::string> split_lines(const std::string& content) {
    std::vector<std::string> lines;
    std::string::size_type start = 0;
    // A newline separates lines rather than ending them. "a\nb\n" has size 4, and after the second
    // newline start is 4 too, so <= lets a third, empty line through; empty content likewise gives
    // one empty line.
    while (start <= content.size()) {
        const auto end = content.find('\n', start);
        if (end == std::string::npos) {
            lines.push_back(content.substr(start));
            break;
        }
        lines.push_back(content.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

// Writes the whole file under a temporary name and renames it over the old one, so a crash
// or a full disk never leaves a half-written file behind; a failed write leaves no temporary.
void write_file_atomically(const std::filesystem::path& path, const std::string& content) {
    auto temporary = path;
    // Appending to the full path keeps the temporary in the target's own folder, so the rename
    // does not have to cross file systems.
    temporary += ".tmp";
    auto fail = [&](std::error_code error) {
        std::error_code ignored;
        // The overload with an error code does not throw, so a failed removal cannot replace the
        // error being reported.
        std::filesystem::remove(temporary, ignored);
        throw std::filesystem::filesystem_error("cannot write", temporary, error);
    };
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (!out) fail(std::make_error_code(std::errc::io_error));
        out << content;
        // Buffered bytes may reach the disk only at the close, so the stream is tested again after
        // it. The file is also closed before it is renamed or removed.
        out.close();
        if (!out) fail(std::make_error_code(std::errc::no_space_on_device));
    }
    std::error_code renamed;
    std::filesystem::rename(temporary, path, renamed);
    if (renamed) fail(renamed);
}

}  // namespace

Settings_data::Settings_data(std::filesystem::path data_dir) : data_dir_(std::move(data_dir)) {
    read_settings_file();
    read_printer_file();
}

std::filesystem::path Settings_data::settings_file() const {
    return data_dir_ / kSettingsFile;
}
std::filesystem::path Settings_data::printer_file() const {
    return data_dir_ / kPrinterFile;
}

std::span<const SettingsLine> settings_lines() {
    using S = Settings_data;
    // Row order is the file format: a row put in the middle would shift the meaning of every later
    // line in files already written. The array is static, so the returned span stays valid and its
    // rows keep their addresses, which the writer relies on.
    static const SettingsLine lines[] = {
        {"airpistol_decimals", &S::airpistol_decimals},
        {"airrifle_decimals", &S::airrifle_decimals},
        {"voice", &S::voice},
        {"shooter_name", &S::shooter_name},
        {"club_name", &S::club_name},
        {"backupfile", &S::backupfile},
        {"series", &S::series},
        {"brightness", &S::brightness, kBrightnessRange},
        {"master_ip_address", &S::master_ip_address},
        {"allow_ip", &S::allow_ip},
        {"lane", &S::lane, kLaneRange},
        {"band_move_airpistol", &S::band_move_airpistol, kBandMoveRange},
        {"factory_mode", &S::factory_mode},
        {"scale", &S::scale, kScaleRange},
        {"sensitivity", &S::sensitivity, kSensitivityRange},
        {"timer", &S::timer},
        {"use_same_treshold", &S::use_same_treshold},
        // Appended: a file written before it existed reads as off.
        {"accept_only_master_address", &S::accept_only_master_address},
        {"precise_location", &S::precise_location},
    };
    return lines;
}

namespace {

bool is_number_line(const SettingsLine& l) {
    return std::holds_alternative<int Settings_data::*>(l.member) ||
           std::holds_alternative<double Settings_data::*>(l.member);
}

std::string joined(const std::vector<std::string>& names) {
    std::string text;
    for (const auto& n : names) text += (text.empty() ? "" : ", ") + n;
    return text;
}

}  // namespace

// A boolean line is true only as "True", a text line is taken as it is; a number line must
// parse and lie in its range. A number line that does not parse takes its default and the
// reading goes on; the file ending before a number line leaves that field and every later one
// at its default. Either repair rewrites the file at once and says which fields were reset.
void Settings_data::read_settings_file() {
    std::ifstream in(settings_file(), std::ios::binary);
    if (!in) {
        console::line("Settings file did not exist, saving new");
        save_repaired_settings();
        return;
    }
    // Copied before any line is read, so that a reset message can name the default.
    const Settings_data defaults = *this;
    const std::string content((std::istreambuf_iterator<char>(in)),
                              std::istreambuf_iterator<char>());
    const auto lines = split_lines(content);
    std::vector<std::string> not_read;
    std::vector<std::string> out_of_range;
    const auto table = settings_lines();
    for (std::size_t i = 0; i < table.size(); ++i) {
        const SettingsLine& row = table[i];
        // Positions after a cut can no longer be matched, so the rest is given up together. With
        // ten lines, rows 0 to 9 are read and row 10, lane, is missing: lane and all rows after
        // it, text and boolean ones included, keep their defaults.
        if (i >= lines.size() && is_number_line(row)) {
            for (std::size_t rest = i; rest < table.size(); ++rest) {
                not_read.push_back(table[rest].field);
            }
            break;
        }
        // A missing line that is not a number reads as empty text, which makes a boolean false.
        // This is how a shorter file that still reaches sensitivity, the last number row, loads
        // without a warning.
        const std::string text = i < lines.size() ? std::string(strip(lines[i])) : std::string();
        // The variant's alternative selects the branch at compile time, so each field type has its
        // own parsing and a new type in SettingsLine needs a branch here and in the writer.
        std::visit(
            [&](auto member) {
                using Value = std::remove_reference_t<decltype(this->*member)>;
                if constexpr (std::is_same_v<Value, bool>) {
                    this->*member = text == "True";
                } else if constexpr (std::is_same_v<Value, std::string>) {
                    this->*member = text;
                } else {
                    // Integers are parsed as integers, so "2.5" is refused for lane, and only then
                    // widened to double so that one range check serves both number types.
                    const auto value = [&]() -> std::optional<double> {
                        if constexpr (std::is_same_v<Value, int>) {
                            const auto v = parse_int(text);
                            return v ? std::optional<double>(*v) : std::nullopt;
                        } else {
                            return parse_number(text);
                        }
                    }();
                    if (!value) {
                        not_read.push_back(row.field);
                    } else if (!in_range(row.range, *value)) {
                        // The field is not assigned here and so still holds its default. For
                        // example, lane "1000" gives "lane 1000 is outside 1 to 999, reset to 1".
                        out_of_range.push_back(std::string(row.field) + " " + text +
                                               " is outside " + plain_number(row.range.min) +
                                               " to " + plain_number(row.range.max) +
                                               ", reset to " + plain_number(defaults.*member));
                    } else {
                        this->*member = static_cast<Value>(*value);
                        if constexpr (std::is_same_v<Value, double>) {
                            // A scale read back counts as edited, so the next save writes it in
                            // decimal form even when it is whole.
                            scale_edited = scale_edited || member == &Settings_data::scale;
                        }
                    }
                }
            },
            row.member);
    }
    // Set before any repair is saved, so later partial saves have the file's address even if that
    // repair fails.
    stored_master_ip_address_ = master_ip_address;
    if (!not_read.empty()) {
        console::line("Settings file did not exist, saving new");
        read_warnings.push_back("Settings file damaged, reset to defaults: " + joined(not_read));
    }
    for (const auto& problem : out_of_range) read_warnings.push_back("Settings: " + problem);
    for (const auto& warning : read_warnings) console::line(warning);
    if (!read_warnings.empty()) save_repaired_settings();
}

// A data folder that cannot be written must not stop the start: the repaired values are used,
// and the station tells the failure once its window is up.
void Settings_data::save_repaired_settings() {
    try {
        save_settings();
    } catch (const std::exception& e) {
        repair_save_failure_ = e.what();
        console::printf("Settings not saved: %s", e.what());
    }
}

void Settings_data::read_printer_file() {
    std::ifstream in(printer_file(), std::ios::binary);
    std::string first;
    std::string second;
    if (in && std::getline(in, first) && std::getline(in, second)) {
        const auto x = parse_number(strip(first));
        const auto y = parse_number(strip(second));
        // The factors are taken as a pair: if either line is missing or does not parse, both keep
        // their 1.0.
        if (x && y) {
            printer_X = *x;
            printer_Y = *y;
            console::printf("Printer scaling X:%f  Y:%f", printer_X, printer_Y);
            return;
        }
    }
    console::line("No stored printer calibration");
}

void Settings_data::save_settings() {
    write_settings_file(master_ip_address);
    // Reached only when the write did not throw, so the remembered address does not run ahead of
    // the file.
    stored_master_ip_address_ = master_ip_address;
}

void Settings_data::write_settings_file(const std::string& master_line) {
    // An unedited whole scale is written without decimals, 100 as "100". The 1e15 bound keeps the
    // cast to long long in range.
    const std::string scale_text =
        !scale_edited && std::floor(scale) == scale && std::fabs(scale) < 1e15
            ? std::to_string(static_cast<long long>(scale))
            : shortest_decimal_text(scale);
    std::string content;
    for (const SettingsLine& row : settings_lines()) {
        // The separator goes before every row but the first, so the file has no final newline and
        // as many lines as the table has rows, provided no text field contains a newline.
        if (&row != settings_lines().data()) content += '\n';
        std::visit(
            [&](auto member) {
                using Value = std::remove_reference_t<decltype(this->*member)>;
                if constexpr (std::is_same_v<Value, bool>) {
                    content += bool_text(this->*member);
                } else if constexpr (std::is_same_v<Value, std::string>) {
                    // The address comes from the argument, so a caller can keep the file's old one
                    // without touching the field in memory.
                    content +=
                        member == &Settings_data::master_ip_address ? master_line : this->*member;
                } else if constexpr (std::is_same_v<Value, int>) {
                    content += std::to_string(this->*member);
                } else {
                    content += member == &Settings_data::scale
                                   ? scale_text
                                   : shortest_decimal_text(this->*member);
                }
            },
            row.member);
    }
    write_file_atomically(settings_file(), content);
}

// Only the fields named here are reset; brightness, lane, scale and the others are written with
// their current values. A failed write throws after the fields have changed.
void Settings_data::restore_default_settings() {
    airpistol_decimals = false;
    airrifle_decimals = true;
    ilmaluodikko_decimals = false;
    smallbore_rifle_decimals = true;
    debug = false;
    shooter_name = "John Shooter";
    club_name = "Shooting club";
    series = "M";
    write_settings_file(stored_master_ip_address_);
}

void Settings_data::debug_mode() {
    // This flag has no row in the table, so the write below does not store it.
    debug = true;
    write_settings_file(stored_master_ip_address_);
}

// Percent from 0 to 100 keeps brightness within the 0 to 255 that the reader accepts; 30 gives
// 76.5 and so 76. A null sender changes only the stored value, and nothing is written to the file.
void Settings_data::set_light(double percent, LightSender* sender) {
    // nearbyint rounds halves to even in the default rounding mode: 127.5 -> 128, 25.5 -> 26.
    brightness = static_cast<int>(std::nearbyint(percent * 255 / 100));
    if (sender != nullptr) {
        sender->send_light(brightness);
    }
}

}  // namespace halvik
