#pragma once
// Score texts, inner tens and series of the reports.

#include <string>
#include <string_view>
#include <vector>

#include "faces/draw_functions.h"

namespace halvik {

// The counted scores as texts: decimal scores as written ("10.4"), whole scores as integers,
// and in integer scoring "X" for every shot whose 1-based number is in `inner_tens`.
std::vector<std::string> create_scores(const std::vector<double>& scores,
                                       const std::vector<int>& inner_tens, bool decimals);

// Inner tens of decimal scoring: the scores at or above the discipline's threshold; none for a
// discipline without one.
int count_inner_tens(const std::vector<double>& scores, std::string_view discipline);

// The distance of every position from the face centre.
std::vector<double> dists_from_center(const ShotList& shots);

// The whole part of a score (a one-decimal score a hair below its value still truncates right).
int whole_score(double score);

// Shots cut into series of ten in firing order: the number of series for `count` shots.
int series_count(std::size_t count);

// The part [10*series, 10*series + 10) of a list, clipped to its end.
template <typename T>
std::vector<T> series_part(const std::vector<T>& all, int series) {
    const std::size_t begin = std::min(all.size(), static_cast<std::size_t>(series) * 10);
    const std::size_t end = std::min(all.size(), begin + 10);
    return std::vector<T>(all.begin() + static_cast<std::ptrdiff_t>(begin),
                          all.begin() + static_cast<std::ptrdiff_t>(end));
}

// The rows of a newest-first shot list in firing order (oldest first).
ShotList firing_order(const ShotList& newest_first);

}  // namespace halvik
