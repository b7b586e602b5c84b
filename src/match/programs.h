#pragma once
// The ready-made programs: match programs (discipline, shots and times of a standalone match)
// listed by firmware family, and the timer programs a target runs by itself.

#include <cstdint>
#include <string>
#include <vector>

namespace halvik {

class Settings_data;

struct MatchProgram {
    std::string text;
    std::string discipline;
    int match_shots = 0;
    int match_time = 0;    // s
    int sighter_time = 0;  // s
};

// The match list for a target of this firmware version, in display order; empty outside
// firmware families 0 and 1.
std::vector<MatchProgram> match_programs(std::uint16_t fw_version);
// Writes the program's discipline, shots and times into the settings.
void apply_match_program(const MatchProgram& program, Settings_data& settings);

struct TimerProgram {
    std::string text;
    int number = 0;  // the byte the target receives
};

// The timer programs in list order.
const std::vector<TimerProgram>& timer_programs();

}  // namespace halvik
