#pragma once
// The order of the shooters of one relay: the higher total first; on equal totals more inner
// tens; then the higher total of the last string of ten, then of the string before it, and so
// on; then the higher last shot, the one before it, and so on back to the first.

#include <string>
#include <vector>

namespace halvik::range {

struct Competitor {
    int lane = 0;
    std::string shooter;
    double total = 0;
    int inner_tens = 0;
    std::vector<double> scores;  // counted scores in firing order
    bool decimals = false;       // strings are summed as the scores are counted
};

struct RankedCompetitor {
    int place = 0;  // shooters that no rule tells apart share a place
    Competitor competitor;
};

// The strings of ten from the first shot on; the last may hold fewer.
std::vector<double> string_totals(const std::vector<double>& scores, bool decimals);

// Whether a ranks before b.
bool ranks_before(const Competitor& a, const Competitor& b);

std::vector<RankedCompetitor> rank_relay(std::vector<Competitor> competitors);

}  // namespace halvik::range
