/*
 * Turns the program's arguments into a StationCommandLine, reading them from left to right. Help,
 * version and an answer that cannot be parsed set an exit code and return at once, so the
 * arguments after them are not looked at. Otherwise the scan runs to the end, passes over what it
 * does not know, and returns the answer for an unfinished session with no exit code set.
 */
#include "command_line.h"

#include <cstdio>
#include <optional>
#include <string_view>

namespace halvik::app {
namespace {

constexpr const char* kHelp =
    "Usage: halvik-scoring [--help] [--version] [--unfinished-session=ask|resume|archive|discard]\n"
    "The scoring station for acoustic electronic shooting targets: it finds the target on a\n"
    "USB or Bluetooth serial port, locates and scores every shot, draws it on the face of the\n"
    "chosen discipline, runs practice and matches, obeys a range-master program on the local\n"
    "network and writes PDF reports.\n"
    "\n"
    "Options:\n"
    "  -h, --help     show this text\n"
    "  --version      show the program's version\n"
    "  --unfinished-session=ANSWER\n"
    "                 what to do on start with a session that was not finished (the\n"
    "                 station was killed or lost power): ask (the default) asks the shooter;\n"
    "                 resume, archive (keep it as a session file, start fresh) and discard\n"
    "                 answer without asking, for a range lane that runs unattended\n"
    "\n"
    "Files:\n"
    "  The settings, the last port, the calibration, the match log and the session files\n"
    "  live in the data directory $XDG_DATA_HOME/Scoring (by default ~/.local/share/Scoring).\n"
    "\n"
    "Serial ports:\n"
    "  A user who may not open the serial ports cannot reach the target: add yourself to the\n"
    "  dialout group: sudo adduser $USER dialout, then log in again.\n";

constexpr std::string_view kUnfinishedOption = "--unfinished-session";

}  // namespace

StationCommandLine read_command_line(int argc, char** argv) {
    StationCommandLine line;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            std::fputs(kHelp, stdout);
            line.exit_code = 0;
            return line;
        }
        if (arg == "--version") {
            std::printf("halvik-scoring %s\n", HALVIK_VERSION);
            line.exit_code = 0;
            return line;
        }
        std::optional<std::string_view> value;
        // The length is checked before the character after the name is read. In
        // "--unfinished-session=resume" the name takes 20 characters, index 20 holds the equals
        // sign and the value starts at 21; a longer name such as "--unfinished-sessions" matches
        // neither form and is passed over.
        if (arg.rfind(kUnfinishedOption, 0) == 0 && arg.size() > kUnfinishedOption.size() &&
            arg[kUnfinishedOption.size()] == '=') {
            value = arg.substr(kUnfinishedOption.size() + 1);
        } else if (arg == kUnfinishedOption) {
            // Takes the next argument as the value and steps over it, so it is not read as an
            // option itself. When the option comes last, value holds an empty view rather than
            // nothing, so it still goes to the parser below.
            value = i + 1 < argc ? std::string_view(argv[++i]) : std::string_view();
        }
        if (!value) continue;
        const auto answer = parse_unfinished_session_answer(*value);
        if (!answer) {
            std::fprintf(stderr,
                         "halvik-scoring: --unfinished-session is ask, resume, archive or "
                         "discard, not \"%.*s\"\n",
                         static_cast<int>(value->size()), value->data());
            line.exit_code = 2;
            return line;
        }
        // The scan goes on, so when the option is given twice the later answer wins.
        line.unfinished_session = *answer;
    }
    return line;
}

}  // namespace halvik::app
