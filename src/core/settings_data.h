#pragma once
// Every user setting and a few run-time flags. Eighteen fields persist in the settings file
// "settings_v46.txt" of the data directory; the printer factors in "printer_cal.txt".

#include <filesystem>
#include <string>

namespace halvik {

// The target link implements this; set_light hands the light command to it.
class LightSender {
  public:
    virtual ~LightSender() = default;
    virtual void send_light(int brightness) = 0;
};

class Settings_data {
  public:
    // Sets the defaults, then reads the settings file and the printer calibration file from
    // data_dir, repairing a missing or damaged settings file.
    explicit Settings_data(std::filesystem::path data_dir);

    void save_settings();
    void restore_default_settings();
    void debug_mode();
    // brightness = percent * 255 / 100, halves to even; the command goes through sender.
    void set_light(double percent, LightSender* sender);

    const std::filesystem::path& data_dir() const { return data_dir_; }
    std::filesystem::path settings_file() const;
    std::filesystem::path printer_file() const;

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
    bool precise_location = false;  // refine the main crossing (line 18 of the settings file)

  private:
    void read_settings_file();
    void read_printer_file();
    std::filesystem::path data_dir_;
};

}  // namespace halvik
