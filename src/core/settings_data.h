#pragma once
// Every user setting and a few run-time flags. Eighteen fields persist in the settings file
// "settings_v46.txt" of the data directory; the printer factors in "printer_cal.txt".

#include <filesystem>
#include <span>
#include <string>
#include <variant>
#include <vector>

namespace halvik {

// The target link implements this; set_light hands the light command to it.
class LightSender {
  public:
    virtual ~LightSender() = default;
    virtual void send_light(int brightness) = 0;
};

// The values a number line of the settings file may hold; the settings window accepts the same.
struct NumberRange {
    double min;
    double max;
};
inline constexpr NumberRange kBrightnessRange{0, 255};
inline constexpr NumberRange kLaneRange{1, 999};
inline constexpr NumberRange kBandMoveRange{0, 9};
inline constexpr NumberRange kScaleRange{1, 1000};  // per cent of the nominal distance
inline constexpr NumberRange kSensitivityRange{0, 255};

inline bool in_range(const NumberRange& range, double value) {
    return value >= range.min && value <= range.max;
}

class Settings_data {
  public:
    // Sets the defaults, then reads the settings file and the printer calibration file from
    // data_dir, repairing a missing or damaged settings file.
    explicit Settings_data(std::filesystem::path data_dir);

    // The user's save: every stored field as it is in memory.
    void save_settings();
    // The range master's "default" and "debug" save too, but keep the master address the file
    // had: an address learned from the network is stored only by the user's save.
    void restore_default_settings();
    void debug_mode();
    // brightness = percent * 255 / 100, halves to even; the command goes through sender.
    void set_light(double percent, LightSender* sender);

    const std::filesystem::path& data_dir() const { return data_dir_; }
    std::filesystem::path settings_file() const;
    std::filesystem::path printer_file() const;
    // Why the repaired settings file could not be written at start; empty when it was.
    const std::string& repair_save_failure() const { return repair_save_failure_; }

    bool airpistol_decimals = false;
    bool airrifle_decimals = true;
    bool ilmaluodikko_decimals = false;
    bool smallbore_rifle_decimals = true;
    bool smallbore_rifle_3positions_decimals = false;
    bool debug = false;
    std::string shooter_name = "John Shooter";
    std::string club_name = "Shooting club";
    std::string series = "M";
    std::string backupfile = "./halvik_backup.txt";
    int brightness = 120;
    std::string master_ip_address = "192.168.1.100";
    bool allow_ip = false;
    int lane = 1;
    int band_move_airpistol = 2;
    bool lights_on = true;
    bool clear_on_new_string = true;
    bool bullet_test_mode = false;
    int sighter_time = 15;
    int match_time = 15;
    std::string match_discipline = "airpistol";
    std::string practise_discipline = "airpistol";
    bool is_practise = false;
    int match_shots = 60;
    int port_in = 5450;
    int port_out = 5451;
    bool allow_shooter_commands = true;
    double allowed_error = 5;
    double warning_treshold = 1.0;
    int broadcast_port = 5051;
    bool calibrated = false;
    double scale = 100;
    bool scale_edited = false;  // "100" in the file until edited or read back, then "100.0"
    double printer_X = 1.0;
    double printer_Y = 1.0;
    bool voice = false;
    bool factory_mode = false;
    int sensitivity = 155;
    bool timer = false;
    bool use_same_treshold = false;
    // The master address is fixed to master_ip_address: discovery and commands from any
    // other host are ignored.
    bool accept_only_master_address = false;
    bool precise_location = false;  // refine the main crossing

    // What reading the settings file reset, one text per problem, for the main window: a value
    // outside its range, or the fields a damaged file could not give. Empty when all was read.
    std::vector<std::string> read_warnings;

  private:
    void read_settings_file();
    void read_printer_file();
    void save_repaired_settings();
    void write_settings_file(const std::string& master_line);
    std::filesystem::path data_dir_;
    std::string stored_master_ip_address_;  // line 9 as last read or saved
    std::string repair_save_failure_;
};

}  // namespace halvik

namespace halvik {

// One line of the settings file: the field it stores and, for a number line, its range. The
// table lists the lines in file order; a new line is one more row.
struct SettingsLine {
    const char* field;
    std::variant<bool Settings_data::*, std::string Settings_data::*, int Settings_data::*,
                 double Settings_data::*>
        member;
    NumberRange range{0, 0};  // number lines only
};
std::span<const SettingsLine> settings_lines();

}  // namespace halvik
