#include "command_line.h"

#include <cstdio>
#include <string_view>

namespace halvik::app {
namespace {

constexpr const char* kHelp =
    "Usage: halvik-scoring [--help] [--version]\n"
    "The scoring station for acoustic electronic shooting targets: it finds the target on a\n"
    "USB or Bluetooth serial port, locates and scores every shot, draws it on the face of the\n"
    "chosen discipline, runs practice and matches, obeys a range-master program on the local\n"
    "network and writes PDF reports.\n"
    "\n"
    "Options:\n"
    "  -h, --help     show this text\n"
    "  --version      show the program's version\n"
    "\n"
    "Files:\n"
    "  The settings, the last port, the calibration, the match log and the session files\n"
    "  live in the data directory $XDG_DATA_HOME/Scoring (by default ~/.local/share/Scoring).\n"
    "\n"
    "Serial ports:\n"
    "  A user who may not open the serial ports cannot reach the target: add yourself to the\n"
    "  dialout group: sudo adduser $USER dialout, then log in again.\n";

}  // namespace

std::optional<int> answer_command_line(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            std::fputs(kHelp, stdout);
            return 0;
        }
        if (arg == "--version") {
            std::printf("halvik-scoring %s\n", HALVIK_VERSION);
            return 0;
        }
    }
    return std::nullopt;
}

}  // namespace halvik::app
