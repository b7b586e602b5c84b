#pragma once
// The station's command line: only --help and --version, answered before any window opens so
// that they work without a display (the manual page is made from the help text).

#include <optional>

namespace halvik::app {

// The exit code when the arguments asked for help or the version (after printing it), nothing
// when the station should start; unknown arguments are left to the toolkit.
std::optional<int> answer_command_line(int argc, char** argv);

}  // namespace halvik::app
