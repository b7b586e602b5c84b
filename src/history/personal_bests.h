#pragma once
// A shooter's best sessions per discipline: the highest total for each length of session (a
// 60-shot match and a 10-shot practice are not compared), and the smallest group.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "history/history_records.h"

namespace halvik {

struct PersonalBest {
    std::string discipline;
    int shots = 0;                // counted shots of the sessions compared
    std::int64_t session_id = 0;  // the best total; on a tie the more inner tens, then the earlier
    double total = 0;
    int inner_tens = 0;
    std::string date;
    std::optional<double> smallest_mean_radius;  // over the same sessions
};

// One entry per discipline and session length, by discipline, then by length.
std::vector<PersonalBest> personal_bests(const std::vector<HistorySession>& sessions);

}  // namespace halvik
