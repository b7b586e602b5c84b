/*
 * Holds the fixed program tables and copies a chosen match program into the settings. The firmware
 * version selects a family, and the family selects one of two match lists; the timer list is the
 * same for all targets. Each table is built once, on first use.
 */
#include "match/programs.h"

#include "core/settings_data.h"
#include "protocol/firmware.h"

namespace halvik {
namespace {

// Rows of family 0 in its display order.
const std::vector<MatchProgram>& family0_programs() {
    // A row gives the text, discipline, shots, match seconds and sighter seconds: 4500 s is the 1h
    // 15min of the first text, and 900 s is 15 minutes. The text is only shown, so it must be
    // edited together with the numbers.
    static const std::vector<MatchProgram> programs = {
        {"AIRPISTOL 60 shots - 1h 15min", "airpistol", 60, 4500, 900},
        {"AIRPISTOL 40 shots - 50min", "airpistol", 40, 3000, 900},
        {"AIRPISTOL 20 shots - 50min", "airpistol", 20, 3000, 900},
        {"AIRRIFLE 60 shots - 1h 15min", "airrifle", 60, 4500, 900},
        {"AIRRIFLE 40 shots - 50min", "airrifle", 40, 3000, 900},
        {"AIRRIFLE 20 shots - 50min", "airrifle", 20, 3000, 900},
        {"50m Rifle 60 shots - 50min", "50m_rifle", 60, 3000, 900},
        {"50m Rifle 40 shots - 40min", "50m_rifle", 40, 2400, 900},
        {"50m Rifle 30 shots - 30min", "50m_rifle", 30, 1800, 900},
        {"50m Rifle 3x40 shots - 2h 15min", "50m_3positions", 120, 8100, 900},
        {"50m Rifle 3x20 shots - 1h 30min", "50m_3positions", 60, 5400, 900},
        {"TEST USE ONLY, 5 shots 1 min", "airpistol", 5, 60, 20},
    };
    return programs;
}

// Family 1: the rifle rows first, then the pistol rows.
const std::vector<MatchProgram>& family1_programs() {
    // A three-position row holds the total of all positions: 3x40 is stored as 120 shots, and
    // MatchWindow::after_shot divides by three to find the changeovers.
    static const std::vector<MatchProgram> programs = {
        {"50m Rifle 60 shots - 50min", "50m_rifle", 60, 3000, 900},
        {"50m Rifle 40 shots - 40min", "50m_rifle", 40, 2400, 900},
        {"50m Rifle 30 shots - 30min", "50m_rifle", 30, 1800, 900},
        {"50m Rifle 3x40 shots - 2h 15min", "50m_3positions", 120, 8100, 900},
        {"50m Rifle 3x20 shots - 1h 30min", "50m_3positions", 60, 5400, 900},
        {"25m Precision Stage (SP) 30 shots", "50m_pistol", 30, 3600, 900},
        {"25m Precision Stage (CFP) 30 shots", "CFP", 30, 3600, 900},
        {"25m Rapid Fire Stage (SP) 30 shots", "rapid_SP", 30, 3600, 900},
        {"25m Rapid Fire Stage (CFP) 30 shots", "rapid_CFP", 30, 3600, 900},
        {"25m Standard Pistol", "50m_pistol", 60, 3600, 900},
        {"50m Pistol 60 shots - 1h 30min", "50m_pistol", 60, 5400, 900},
        {"50m Pistol 30 shots - 50min", "50m_pistol", 30, 3000, 900},
    };
    return programs;
}

}  // namespace

std::vector<MatchProgram> match_programs(std::uint16_t fw_version) {
    const auto family = firmware_family(fw_version);
    // The family is optional and must be tested before its number is read.
    if (!family) return {};
    if (family->number == 0) return family0_programs();
    if (family->number == 1) return family1_programs();
    return {};
}

void apply_match_program(const MatchProgram& program, Settings_data& settings) {
    // The discipline is compared as text elsewhere, so its spelling matters. Applying a program
    // again also discards shots added with MatchWindow::extra_shot.
    settings.match_discipline = program.discipline;
    settings.match_shots = program.match_shots;
    settings.match_time = program.match_time;
    settings.sighter_time = program.sighter_time;
}

const std::vector<TimerProgram>& timer_programs() {
    // The number is not derived from the row: row 2 sends 4 and row 6 sends 11, so callers must
    // look it up. MatchWindow repeats the first row as its default, and 0 is left out because
    // stop_program sends it.
    static const std::vector<TimerProgram> programs = {
        {"Rapid series (5x3s)", 1},
        {"Precision series (5 min)", 2},
        {"Rapid fire series 4 sec", 4},
        {"Rapid fire series 6 sec", 6},
        {"Rapid fire series 8 sec", 8},
        {"Military rapid fire series 10 sec", 10},
        {"Military rapid fire series 8 sec", 11},
        {"Military rapid fire series 6 sec", 12},
        {"Standard pistol series 150s", 13},
        {"Standard pistol series 20s", 14},
        {"Standard pistol series 10s", 15},
    };
    return programs;
}

}  // namespace halvik
