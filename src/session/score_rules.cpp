/*
 * Keeps the running figures of a session consistent while scores come in one at a time. Single
 * scores pass through add_to_total and append_to_strings, while rebuild_strings replays a whole
 * list through that same append step, so both ways give equal strings.
 */
#include "session/score_rules.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <numeric>

namespace halvik {

double round_one_decimal(double value) {
    return std::round(value * 10.0) / 10.0;
}

double add_to_total(double total, double s, bool decimals) {
    // Rounding comes before the cut: a sum of 28.9999 first becomes 29.0 and stays 29, where a
    // bare truncation would give 28.
    const double rounded = round_one_decimal(total + s);
    return decimals ? rounded : std::trunc(rounded);
}

void append_to_strings(double s, std::vector<double>& current_string, std::vector<double>& series) {
    current_string.push_back(s);
    if (current_string.size() == 11) {
        current_string.assign(1, s);
    }
    // The full string stays in place until the next score replaces it.
    if (current_string.size() == 10) {
        series.push_back(std::accumulate(current_string.begin(), current_string.end(), 0.0));
    }
}

void rebuild_strings(const std::vector<double>& all_shots, std::vector<double>& current_string,
                     std::vector<double>& series) {
    current_string.clear();
    series.clear();
    for (double s : all_shots) {
        append_to_strings(s, current_string, series);
    }
}

std::string counted_score_text(double score, bool decimals) {
    std::array<char, 64> buffer{};
    if (decimals) {
        std::snprintf(buffer.data(), buffer.size(), "%.1f", score);
    } else {
        std::snprintf(buffer.data(), buffer.size(), "%lld", static_cast<long long>(score));
    }
    return buffer.data();
}

}  // namespace halvik
