#pragma once
// The headless program's command language, one command a line:
//   event NAME | startlist FILE | init RELAY | station LANE HOST[:PORT] | discover
//   start-sighters [LANES] | stop-sighters [LANES] | start-match [LANES] | stop-match [LANES]
//   halt [LANES] | continue [LANES] | continue-reset [LANES] | light PERCENT [LANES]
//   reset [LANES] | status [LANES] | send-all-shots [LANES] | ping [LANES]
//   sighting-time SECONDS | match-time SECONDS | results | lanes
//   wait SECONDS | wait-idle [SECONDS] | quit
// LANES is a list such as 3,4,7-9; without it a command goes to every lane of the relay.
// Empty lines and lines starting with # are skipped.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "range_control/range_engine.h"

namespace halvik::range {

// What the program does after a command.
struct ScriptStep {
    enum class Kind { NEXT, WAIT, WAIT_IDLE, QUIT };
    Kind kind = Kind::NEXT;
    double seconds = 0;  // WAIT: how long; WAIT_IDLE: at most this long
};

// "3,4,7-9" -> {3, 4, 7, 8, 9}; none when it does not read.
std::optional<std::vector<int>> parse_lanes(std::string_view text);

// Carries out one line on the engine. A line that does not read, or a command the engine
// refuses, prints why and goes on.
ScriptStep run_command_line(RangeEngine& engine, std::string_view line);

}  // namespace halvik::range
