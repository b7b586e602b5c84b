#include "core/settings_data.h"

#include "core/decimal_text.h"

#include <charconv>
#include <cmath>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string_view>
#include <vector>

#include "core/console.h"

namespace halvik {
namespace {

constexpr const char* kSettingsFile = "settings_v46.txt";
constexpr const char* kPrinterFile = "printer_cal.txt";
constexpr std::size_t kSettingsLines = 18;
// Lines after the first seventeen were added later: a file without them is complete, and
// their fields read as False.
constexpr std::size_t kPreciseLocationLine = 18;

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
    if (!s.empty() && s.front() == '+') {
        s.remove_prefix(1);
    }
    int value = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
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

std::string bool_text(bool value) {
    return value ? "True" : "False";
}

std::vector<std::string> split_lines(const std::string& content) {
    std::vector<std::string> lines;
    std::string::size_type start = 0;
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
// never leaves a half-written file behind.
void write_file_atomically(const std::filesystem::path& path, const std::string& content) {
    auto temporary = path;
    temporary += ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (!out) {
            throw std::filesystem::filesystem_error("cannot write", temporary,
                                                    std::make_error_code(std::errc::io_error));
        }
        out << content;
        out.flush();
        if (!out) {
            throw std::filesystem::filesystem_error("cannot write", temporary,
                                                    std::make_error_code(std::errc::io_error));
        }
    }
    std::filesystem::rename(temporary, path);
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

void Settings_data::read_settings_file() {
    std::ifstream in(settings_file(), std::ios::binary);
    bool complete = false;
    if (in) {
        const std::string content((std::istreambuf_iterator<char>(in)),
                                  std::istreambuf_iterator<char>());
        const auto lines = split_lines(content);
        auto line = [&](std::size_t number) -> std::string {
            return number <= lines.size() ? std::string(strip(lines[number - 1])) : std::string();
        };
        auto flag = [&](std::size_t number) { return line(number) == "True"; };
        // Reading stops at the first number line that does not parse; what was read stays.
        complete = [&] {
            airpistol_decimals = flag(1);
            airrifle_decimals = flag(2);
            voice = flag(3);
            shooter_name = line(4);
            club_name = line(5);
            backupfile = line(6);
            series = line(7);
            const auto light = parse_int(line(8));
            if (!light) return false;
            brightness = *light;
            master_ip_address = line(9);
            allow_ip = flag(10);
            const auto lane_number = parse_int(line(11));
            if (!lane_number) return false;
            lane = *lane_number;
            const auto band = parse_int(line(12));
            if (!band) return false;
            band_move_airpistol = *band;
            factory_mode = flag(13);
            const auto distance = parse_number(line(14));
            if (!distance) return false;
            scale = *distance;
            scale_edited = true;
            const auto threshold = parse_int(line(15));
            if (!threshold) return false;
            sensitivity = *threshold;
            timer = flag(16);
            use_same_treshold = flag(17);
            precise_location = flag(kPreciseLocationLine);
            return true;
        }();
    }
    if (!complete) {
        console::line("Settings file did not exist, saving new");
        save_settings();
    }
}

void Settings_data::read_printer_file() {
    std::ifstream in(printer_file(), std::ios::binary);
    std::string first;
    std::string second;
    if (in && std::getline(in, first) && std::getline(in, second)) {
        const auto x = parse_number(strip(first));
        const auto y = parse_number(strip(second));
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
    const std::string scale_text =
        !scale_edited && std::floor(scale) == scale && std::fabs(scale) < 1e15
            ? std::to_string(static_cast<long long>(scale))
            : shortest_decimal_text(scale);
    const std::string lines[kSettingsLines] = {bool_text(airpistol_decimals),
                                               bool_text(airrifle_decimals),
                                               bool_text(voice),
                                               shooter_name,
                                               club_name,
                                               backupfile,
                                               series,
                                               std::to_string(brightness),
                                               master_ip_address,
                                               bool_text(allow_ip),
                                               std::to_string(lane),
                                               std::to_string(band_move_airpistol),
                                               bool_text(factory_mode),
                                               scale_text,
                                               std::to_string(sensitivity),
                                               bool_text(timer),
                                               bool_text(use_same_treshold),
                                               bool_text(precise_location)};
    static_assert(kPreciseLocationLine == kSettingsLines);
    std::string content;
    for (std::size_t i = 0; i < kSettingsLines; ++i) {
        if (i > 0) content += '\n';
        content += lines[i];
    }
    write_file_atomically(settings_file(), content);
}

void Settings_data::restore_default_settings() {
    airpistol_decimals = false;
    airrifle_decimals = true;
    ilmaluodikko_decimals = false;
    smallbore_rifle_decimals = true;
    debug = false;
    shooter_name = "John Shooter";
    club_name = "Shooting club";
    series = "M";
    save_settings();
}

void Settings_data::debug_mode() {
    debug = true;
    save_settings();
}

void Settings_data::set_light(double percent, LightSender* sender) {
    // nearbyint rounds halves to even in the default rounding mode: 127.5 -> 128, 25.5 -> 26.
    brightness = static_cast<int>(std::nearbyint(percent * 255 / 100));
    if (sender != nullptr) {
        sender->send_light(brightness);
    }
}

}  // namespace halvik
