#pragma once
// The statistics of a shot group: mean point of impact, mean radius, extreme spread, the
// standard deviations per axis and their 95 % intervals. The shooting window's statistics
// panel and the ammunition test report both compute their figures here.

#include <array>
#include <optional>
#include <vector>

#include "faces/draw_functions.h"

namespace halvik {

// --- the figures the ammunition test report prints ---

// Moves the positions so that their mean is at the origin and returns them.
ShotList& center_shots(ShotList& positions);
// The mean point of the positions; (0, 0) for none.
std::array<double, 2> mean_point(const ShotList& positions);
// The distance of each position from the mean of all positions.
std::vector<double> calc_dists(const ShotList& positions);
// Edge-to-edge group size in mm: from the position farthest from the origin (the first one on a
// tie) to the position farthest from it, plus the calibre. The positions are centred on their
// mean by the caller. 0 for no positions.
double calc_group_size(const ShotList& positions, double calibre);
// True when every position is the same point (or there is none).
bool all_at_one_point(const ShotList& positions);
double mean_of(const std::vector<double>& values);
// Standard deviation in population form (dividing by the number of values).
double population_deviation(const std::vector<double>& values);
// Half-width of the 95 % confidence interval of a mean: 1.96 * deviation / sqrt(count).
double confidence_half_width(double deviation, std::size_t count);

// --- the live statistics ---

struct Interval {
    double low = 0;
    double high = 0;
    bool operator==(const Interval&) const = default;
};

struct GroupStatistics {
    int count = 0;                     // shots with a position (misses have none)
    std::array<double, 2> mean{0, 0};  // mean point of impact, mm
    double mean_radius = 0;            // mean distance of the shots from the mean point
    double extreme_spread = 0;         // largest centre-to-centre distance of two shots
    std::optional<double> sd_x, sd_y;  // sample standard deviations (n - 1), from 2 shots
    // 95 % intervals, from 3 shots: the mean point per axis by Student's t, the mean radius as
    // the ammunition report gives it (1.96 sigma / sqrt(n), sigma of the distances in population
    // form), the standard deviations by the chi-square interval. The extreme spread has none.
    std::optional<Interval> mean_x_interval, mean_y_interval;
    std::optional<Interval> mean_radius_interval;
    std::optional<Interval> sd_x_interval, sd_y_interval;
};

// The statistics of the positions (in any order).
GroupStatistics group_statistics(const ShotList& positions);

// The clock hour (1 to 12) of the mean point and its distance from the centre, mm.
struct ClockDirection {
    int hour = 12;
    double distance = 0;
};
ClockDirection clock_direction(const std::array<double, 2>& point);

}  // namespace halvik
