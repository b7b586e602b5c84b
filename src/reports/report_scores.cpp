/*
 * Derives the score texts, counts and distances that reports show, keeping no state between calls.
 * Shot numbers follow the order of the list passed in.
 */
#include "reports/report_scores.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "reports/report_text.h"

namespace halvik {

namespace {

// Tolerance for comparing one-decimal scores held in binary.
constexpr double kScoreEpsilon = 1e-9;

}  // namespace

int whole_score(double score) {
    // A 10 held as 9.9999999999 would floor to 9; the tolerance lifts it to 10, while 9.9 still
    // gives 9.
    return static_cast<int>(std::floor(score + kScoreEpsilon));
}

std::vector<std::string> create_scores(const std::vector<double>& scores,
                                       const std::vector<int>& inner_tens, bool decimals) {
    std::vector<std::string> texts;
    texts.reserve(scores.size());
    for (std::size_t i = 0; i < scores.size(); ++i) {
        // Inner tens are numbered from 1, so the score at index 1 becomes "X" when the list
        // contains 2. Decimal scoring ignores that list.
        const int number = static_cast<int>(i) + 1;
        if (decimals) {
            texts.push_back(decimal_text(scores[i]));
        } else if (std::find(inner_tens.begin(), inner_tens.end(), number) != inner_tens.end()) {
            texts.emplace_back("X");
        } else {
            texts.push_back(std::to_string(whole_score(scores[i])));
        }
    }
    return texts;
}

int count_inner_tens(const std::vector<double>& scores, std::string_view discipline) {
    static const std::map<std::string_view, double> thresholds = {
        {"airpistol", 10.4},      {"airrifle", 10.2},     {"50m_rifle", 10.3},
        {"50m_3positions", 10.3}, {"ilmaluodikko", 10.4}, {"10m_moving", 10.5},
    };
    const auto found = thresholds.find(discipline);
    if (found == thresholds.end()) return 0;
    // The tolerance keeps a score equal to the threshold counted despite binary rounding: for
    // "airpistol" 10.4 counts and 10.3 does not.
    return static_cast<int>(std::count_if(scores.begin(), scores.end(), [&](double s) {
        return s >= found->second - kScoreEpsilon;
    }));
}

std::vector<double> dists_from_center(const ShotList& shots) {
    std::vector<double> distances;
    distances.reserve(shots.size());
    for (const auto& shot : shots) distances.push_back(std::hypot(shot[0], shot[1]));
    return distances;
}

int series_count(std::size_t count) {
    // Rounds up, so a begun series counts: 0 shots give 0, 10 give 1, 11 give 2.
    return static_cast<int>((count + 9) / 10);
}

ShotList firing_order(const ShotList& newest_first) {
    return ShotList(newest_first.rbegin(), newest_first.rend());
}

}  // namespace halvik
