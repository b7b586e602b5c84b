#pragma once
// The daily match log "logfile_YYYY-MM-DD.txt" in the data directory: a header for every
// opening of the shooting window, a line per shown shot, the link counters on closing. The file
// is only ever appended to.

#include <chrono>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>

#include "core/models.h"

namespace halvik {

class MainWindow;
class Session;

// A shot line or the exit lines could not be written.
class MatchLogError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// The day the station started (local time); the log's name keeps it past midnight.
std::chrono::year_month_day station_start_day();
// "logfile_2026-03-14.txt"
std::string log_file_name(std::chrono::year_month_day day);

// Local date and time "2026-03-14 09:05:03.120000"; the fraction is left out when it is zero.
std::string log_datetime(std::chrono::system_clock::time_point when);
// "practise", "sighter" or "match shot"; in other phases the state's own name.
std::string log_status_text(AppStatus status);

struct LogHeader {
    std::string shooter_name;
    int day = 1;
    std::string month;  // "Jan" .. "Dec"
    int year = 2000;
    std::string discipline;
    int band_move = 0;  // setting `band_move_airpistol`
};
std::string format_header(const LogHeader& header);

struct LogShot {
    std::string datetime;
    int shot_no = 0;
    double score = 0;
    bool inner = false;
    double x = 0;
    double y = 0;
    double accuracy = 0;     // mm
    double temperature = 0;  // C
    std::string status;
};
std::string format_shot_line(const LogShot& shot);
std::string format_exit_lines(int connection_errors, int good_shots, int total_shots);

class MatchLog {
  public:
    MatchLog(std::filesystem::path data_dir, std::chrono::year_month_day day = station_start_day());

    const std::filesystem::path& path() const { return path_; }

    // `init_log_file`: a failure prints "Unable to create a log file!" and returns false.
    bool init_log_file(const LogHeader& header);
    // `update_log_file`: the shot line of the session's latest shot. Throws MatchLogError.
    void update_log_file(
        const Session& session, double accuracy, double temperature, AppStatus status,
        std::chrono::system_clock::time_point when = std::chrono::system_clock::now());
    // `update_log_file_on_exit`: the station's counters. Throws MatchLogError.
    void update_log_file_on_exit(const MainWindow& mainwindow);

  private:
    void append(const std::string& text);
    std::filesystem::path path_;
};

}  // namespace halvik
