#include "range_options.h"

#include <CLI/CLI.hpp>
#include <cstdlib>

namespace halvik::range {
namespace {

std::filesystem::path default_data_dir() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg != nullptr && *xdg != '\0') {
        return std::filesystem::path(xdg) / "HalvikRange";
    }
    const char* home = std::getenv("HOME");
    return std::filesystem::path(home != nullptr ? home : ".") / ".local" / "share" / "HalvikRange";
}

constexpr const char* kCommands =
    R"(Commands (one a line on standard input or in the script; LANES such as 3,4,7-9,
without them every lane of the relay):
  event NAME                 open the event of this name (made if new)
  startlist FILE             import the start list CSV
                             relay,lane,shooter,club,discipline,series,decimals,shots
  station LANE HOST[:PORT]   where a lane's station is, if it has not called in
  discover                   announce on the discovery port: every station calls in
  init RELAY                 a match for every lane of the relay, each its own "init"
  start-sighters [LANES]     stop-sighters [LANES]   start-match [LANES]
  stop-match [LANES]         halt [LANES]            continue [LANES]
  continue-reset [LANES]     reset [LANES]           status [LANES]
  send-all-shots [LANES]     ping [LANES]            light PERCENT [LANES]
  sighting-time SECONDS      match-time SECONDS      (0: the officer stops the phase)
  results                    the ranking of the relay
  lanes                      one line per lane that called in
  wait SECONDS               wait-idle [SECONDS]     quit
The end of the input ends the program once the commands sent have been answered.)";

}  // namespace

std::optional<RangeOptions> parse_range_options(int argc, char** argv, int& exit_code) {
    RangeOptions options;
    options.data_dir = default_data_dir();
    CLI::App app{
        "The range officer's program for Halvik Scoring stations: it finds the stations on the "
        "local network, sends each lane its match from the start list, starts and stops "
        "sighters and the match, and stores every shot in an SQLite file in the data "
        "directory or in a PostgreSQL database.",
        "halvik-range"};
    app.set_version_flag("--version", std::string("halvik-range ") + HALVIK_VERSION);
    app.add_flag("--headless", options.headless, "run without a window, reading commands");
    app.add_flag("--hall-screen", options.hall_screen,
                 "open the hall screen at once (full screen, on the second monitor if any)");
    app.add_option("--script", options.script,
                   "read the commands from this file (with the window: run them before it opens)")
        ->check(CLI::ExistingFile);
    app.add_option("--data-dir", options.data_dir,
                   "where results.sqlite lives (default $XDG_DATA_HOME/HalvikRange)");
    app.add_option("--database", options.database,
                   "keep the results in this PostgreSQL database (postgresql://USER@HOST/DB) "
                   "instead of results.sqlite");
    app.add_option("--listen-address", options.listen_address,
                   "the address to take the stations' messages on")
        ->capture_default_str();
    app.add_option("--master-port", options.master_port,
                   "the port the stations send to (0: any free port, printed)")
        ->check(CLI::Range(0, 65535))
        ->capture_default_str();
    app.add_option("--station-port", options.station_port, "the port each station listens on")
        ->check(CLI::Range(1, 65535))
        ->capture_default_str();
    app.add_option("--discovery-port", options.discovery_port, "the stations' discovery port")
        ->check(CLI::Range(1, 65535))
        ->capture_default_str();
    app.add_option("--discovery-address", options.discovery_address,
                   "where the discovery datagram goes")
        ->capture_default_str();
    app.add_option("--http-address", options.http_address,
                   "the address the results pages are served on")
        ->capture_default_str();
    app.add_option("--http-port", options.http_port,
                   "the port of the results pages (0: any free port, printed)")
        ->check(CLI::Range(0, 65535))
        ->capture_default_str();
    app.footer(kCommands);
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        exit_code = app.exit(e);
        return std::nullopt;
    }
    return options;
}

}  // namespace halvik::range
