/*
 * Computes the figures of a shot group from its positions. group_statistics takes the mean point
 * first, because the distances from it and the deviations per axis are measured against that
 * point, and then adds the intervals that the number of shots allows. The smaller functions can
 * also be called alone and keep no state between calls. Only center_shots changes its argument,
 * and calc_group_size counts on that step having been done, since it looks for the farthest shot
 * from the origin.
 */
#include "session/group_statistics.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "session/distribution_quantiles.h"
#include "session/speech.h"

namespace halvik {
namespace {

double distance(const std::array<double, 2>& a, const std::array<double, 2>& b) {
    return std::hypot(a[0] - b[0], a[1] - b[1]);
}

// Needs at least two positions: one would divide zero by zero, and with none the unsigned size() -
// 1 would wrap round. group_statistics returns before calling it in both cases.
double sample_deviation(const ShotList& positions, std::size_t axis, double mean) {
    double squares = 0;
    for (const auto& p : positions) squares += (p[axis] - mean) * (p[axis] - mean);
    return std::sqrt(squares / static_cast<double>(positions.size() - 1));
}

}  // namespace

std::array<double, 2> mean_point(const ShotList& positions) {
    std::array<double, 2> mean{0, 0};
    if (positions.empty()) return mean;
    for (const auto& p : positions) {
        mean[0] += p[0];
        mean[1] += p[1];
    }
    const auto n = static_cast<double>(positions.size());
    return {mean[0] / n, mean[1] / n};
}

ShotList& center_shots(ShotList& positions) {
    // The mean is a copy taken before the loop; taken again inside, it would drift as the
    // positions move.
    const auto mean = mean_point(positions);
    for (auto& p : positions) {
        p[0] -= mean[0];
        p[1] -= mean[1];
    }
    return positions;
}

std::vector<double> calc_dists(const ShotList& positions) {
    const auto mean = mean_point(positions);
    std::vector<double> dists;
    dists.reserve(positions.size());
    for (const auto& p : positions) dists.push_back(distance(p, mean));
    return dists;
}

// Centred shots at x = -3, 1 and 2 on one line: the first is farthest from the origin, the largest
// distance from it is 5, and a calibre of 4.5 gives 9.5. Distances are taken from that one shot
// only, so the result can be below the extreme spread plus the calibre.
double calc_group_size(const ShotList& positions, double calibre) {
    if (positions.empty()) return 0;
    const std::array<double, 2> origin{0, 0};
    std::size_t farthest = 0;
    for (std::size_t i = 1; i < positions.size(); ++i) {
        if (distance(positions[i], origin) > distance(positions[farthest], origin)) farthest = i;
    }
    double spread = 0;
    for (const auto& p : positions) spread = std::max(spread, distance(p, positions[farthest]));
    return spread + calibre;
}

// Compares coordinates exactly, without tolerance. For an empty list the lambda never runs, so
// front() is not called on it.
bool all_at_one_point(const ShotList& positions) {
    return std::all_of(positions.begin(), positions.end(),
                       [&](const auto& p) { return p == positions.front(); });
}

double mean_of(const std::vector<double>& values) {
    if (values.empty()) return 0;
    return std::accumulate(values.begin(), values.end(), 0.0) / static_cast<double>(values.size());
}

double population_deviation(const std::vector<double>& values) {
    if (values.empty()) return 0;
    const double mean = mean_of(values);
    double squares = 0;
    for (double v : values) squares += (v - mean) * (v - mean);
    return std::sqrt(squares / static_cast<double>(values.size()));
}

// A deviation of 2 over 16 values gives 1.96 * 2 / 4 = 0.98.
double confidence_half_width(double deviation, std::size_t count) {
    if (count == 0) return 0;
    return 1.96 * deviation / std::sqrt(static_cast<double>(count));
}

GroupStatistics group_statistics(const ShotList& positions) {
    GroupStatistics stats;
    stats.count = static_cast<int>(positions.size());
    if (positions.empty()) return stats;
    stats.mean = mean_point(positions);
    const std::vector<double> dists = calc_dists(positions);
    stats.mean_radius = mean_of(dists);
    // Every pair: 7140 of them for 120 shots, well inside the time of one shot.
    for (std::size_t i = 0; i < positions.size(); ++i) {
        for (std::size_t j = i + 1; j < positions.size(); ++j) {
            stats.extreme_spread =
                std::max(stats.extreme_spread, distance(positions[i], positions[j]));
        }
    }
    const std::size_t n = positions.size();
    if (n < 2) return stats;
    stats.sd_x = sample_deviation(positions, 0, stats.mean[0]);
    stats.sd_y = sample_deviation(positions, 1, stats.mean[1]);
    // Two shots have deviations but no intervals, so each optional must be tested by itself.
    if (n < 3) return stats;

    const int dof = static_cast<int>(n) - 1;
    // The 0.975 quantile leaves 2.5 % in either tail. For 10 shots with a deviation of 3, t is
    // about 2.262 and the half-width 2.262 * 3 / 3.162, about 2.15.
    const double t = student_t_quantile(0.975, dof);
    const double root_n = std::sqrt(static_cast<double>(n));
    auto around = [](double centre, double half) { return Interval{centre - half, centre + half}; };
    stats.mean_x_interval = around(stats.mean[0], t * *stats.sd_x / root_n);
    stats.mean_y_interval = around(stats.mean[1], t * *stats.sd_y / root_n);
    stats.mean_radius_interval =
        around(stats.mean_radius, confidence_half_width(population_deviation(dists), n));
    const double chi_low = chi_square_quantile(0.025, dof);
    const double chi_high = chi_square_quantile(0.975, dof);
    auto sd_interval = [&](double sd) {
        // The higher quantile gives the lower limit. With 9 degrees of freedom the quantiles are
        // about 2.70 and 19.02, so a deviation of 3 lies between about 2.06 and 5.48, not
        // symmetrically.
        return Interval{sd * std::sqrt(dof / chi_high), sd * std::sqrt(dof / chi_low)};
    };
    stats.sd_x_interval = sd_interval(*stats.sd_x);
    stats.sd_y_interval = sd_interval(*stats.sd_y);
    return stats;
}

ClockDirection clock_direction(const std::array<double, 2>& point) {
    return {shot_clock(point[0], point[1]), std::hypot(point[0], point[1])};
}

}  // namespace halvik
