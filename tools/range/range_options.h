#pragma once
// The command line of halvik-range.

#include <filesystem>
#include <optional>
#include <string>

namespace halvik::range {

struct RangeOptions {
    bool headless = false;
    bool hall_screen = false;  // the window opens with the hall screen shown
    std::string script;        // empty: standard input
    std::filesystem::path data_dir;
    std::string database;  // a postgresql:// URI; empty: results.sqlite in data_dir
    std::string listen_address = "0.0.0.0";
    int master_port = 5451;     // where the stations send their replies and uploads
    int station_port = 5450;    // where each station listens for commands
    int discovery_port = 5051;  // where each station listens for the discovery datagram
    std::string discovery_address = "255.255.255.255";
    std::string http_address = "0.0.0.0";  // phones and the hall screen are on the LAN
    int http_port = 8080;                  // the results pages and their API
};

// The options, or the exit code when the command line asked for help or the version, or was
// wrong (after printing why).
std::optional<RangeOptions> parse_range_options(int argc, char** argv, int& exit_code);

}  // namespace halvik::range
