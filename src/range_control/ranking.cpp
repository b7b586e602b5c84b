/*
 * Orders competitors by total and breaks ties rule by rule until one separates them or none is
 * left. One three-way comparison drives both the sort and the shared places, so the two work from
 * the same rules.
 */
#include "range_control/ranking.h"

#include <algorithm>

#include "session/score_rules.h"

namespace halvik::range {
namespace {

constexpr std::size_t kStringLength = 10;

// -1 when a is before b, 1 when after, 0 when equal; both read from their last element back.
int compare_backwards(const std::vector<double>& a, const std::vector<double>& b) {
    auto ia = a.rbegin();
    auto ib = b.rbegin();
    for (; ia != a.rend() && ib != b.rend(); ++ia, ++ib) {
        if (*ia != *ib) return *ia > *ib ? -1 : 1;
    }
    return 0;
}

// A later rule counts just when the earlier ones tie. With equal inner tens, strings of 95, 93 and
// 94, 94 both total 188, and the second shooter leads because 94 beats 93 in the last string.
int compare(const Competitor& a, const Competitor& b) {
    if (a.total != b.total) return a.total > b.total ? -1 : 1;
    if (a.inner_tens != b.inner_tens) return a.inner_tens > b.inner_tens ? -1 : 1;
    if (const int c = compare_backwards(string_totals(a.scores, a.decimals),
                                        string_totals(b.scores, b.decimals))) {
        return c;
    }
    return compare_backwards(a.scores, b.scores);
}

}  // namespace

std::vector<double> string_totals(const std::vector<double>& scores, bool decimals) {
    std::vector<double> totals;
    for (std::size_t i = 0; i < scores.size(); ++i) {
        // Opens a total at index 0, 10, 20: 25 scores give three totals, no scores an empty list.
        if (i % kStringLength == 0) totals.push_back(0);
        totals.back() = add_to_total(totals.back(), scores[i], decimals);
    }
    return totals;
}

bool ranks_before(const Competitor& a, const Competitor& b) {
    return compare(a, b) < 0;
}

std::vector<RankedCompetitor> rank_relay(std::vector<Competitor> competitors) {
    std::stable_sort(competitors.begin(), competitors.end(), ranks_before);
    std::vector<RankedCompetitor> ranked;
    for (std::size_t i = 0; i < competitors.size(); ++i) {
        int place = static_cast<int>(i) + 1;
        // Compares with ranked.back() because the previous competitor has been moved out of the
        // input. Two equal firsts get 1 and 1, and the next shooter 3.
        if (i > 0 && compare(ranked.back().competitor, competitors[i]) == 0) {
            place = ranked.back().place;
        }
        ranked.push_back({place, std::move(competitors[i])});
    }
    return ranked;
}

}  // namespace halvik::range
