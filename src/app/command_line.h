#pragma once
// The station's command line: --help and --version, answered before any window opens so that
// they work without a display (the manual page is made from the help text), and the answer to
// the start-up question about an unfinished session, for a lane that runs unattended.

#include <optional>

#include "station/unfinished_session_answer.h"

namespace halvik::app {

struct StationCommandLine {
    // Set when the program ends at once with it: help or the version printed, or a bad option.
    std::optional<int> exit_code;
    UnfinishedSessionAnswer unfinished_session = UnfinishedSessionAnswer::ask;
};

// Unknown arguments are left to the toolkit.
StationCommandLine read_command_line(int argc, char** argv);

}  // namespace halvik::app
