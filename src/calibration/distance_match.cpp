#include "calibration/distance_match.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "calibration/batch_solve.h"
#include "core/console.h"

namespace halvik {
namespace {

double distance(const Point& p, const Point& q) {
    return std::sqrt((p.x - q.x) * (p.x - q.x) + (p.y - q.y) * (p.y - q.y));
}

constexpr double kErrorBound = 1000;  // mm; no ordering worse than this replaces the given one

}  // namespace

DistanceMatrix calc_distances(const std::vector<Point>& positions) {
    const size_t n = positions.size();
    DistanceMatrix matrix(n, std::vector<double>(n, 0.0));
    for (size_t a = 0; a < n; ++a) {
        for (size_t b = 0; b < n; ++b) {
            matrix[a][b] = distance(positions[a], positions[b]);
        }
    }
    return matrix;
}

std::optional<DistanceComparison> compare_distances(const DistanceMatrix& located,
                                                    const DistanceMatrix& measured) {
    if (located.size() != measured.size()) {
        console::line("Shots don't match");
        return std::nullopt;
    }
    const size_t n = located.size();
    std::vector<double> m;
    std::vector<double> diff;
    for (size_t a = 0; a + 1 < n; ++a) {
        for (size_t b = a + 1; b < n; ++b) {
            m.push_back(measured[a][b]);
            diff.push_back(located[a][b] - measured[a][b]);
        }
    }
    const auto pairs = static_cast<double>(m.size());
    double abs_sum = 0;
    for (double d : diff) {
        abs_sum += std::fabs(d);
    }
    DistanceComparison result;
    result.error = abs_sum / pairs;

    const double m_mean = std::accumulate(m.begin(), m.end(), 0.0) / pairs;
    const double d_mean = std::accumulate(diff.begin(), diff.end(), 0.0) / pairs;
    double sxy = 0;
    double sxx = 0;
    for (size_t i = 0; i < m.size(); ++i) {
        sxy += (m[i] - m_mean) * (diff[i] - d_mean);
        sxx += (m[i] - m_mean) * (m[i] - m_mean);
    }
    // All measured distances equal: no slope can be told, the line is the mean difference.
    result.slope = sxx > 0 ? sxy / sxx : 0;
    result.intercept = d_mean - result.slope * m_mean;
    return result;
}

std::vector<Point> match_shots(const std::vector<Point>& reference,
                               const std::vector<Point>& positions) {
    if (reference.size() != positions.size()) {
        console::line("Shots don't match");
        throw CalibrationFailed("the measured and the located groups differ in size");
    }
    const size_t n = positions.size();
    const DistanceMatrix wanted = calc_distances(reference);
    // A reordering only permutes the distances of the given positions, so they are formed once.
    const DistanceMatrix given = calc_distances(positions);

    std::vector<size_t> order(n);
    std::iota(order.begin(), order.end(), size_t{0});
    std::vector<size_t> best_order = order;
    double best_error = kErrorBound;
    do {
        double abs_sum = 0;
        size_t pairs = 0;
        for (size_t a = 0; a + 1 < n; ++a) {
            for (size_t b = a + 1; b < n; ++b) {
                abs_sum += std::fabs(given[order[a]][order[b]] - wanted[a][b]);
                ++pairs;
            }
        }
        const double error = abs_sum / static_cast<double>(pairs);
        if (error < best_error) {
            best_error = error;
            best_order = order;
        }
    } while (std::next_permutation(order.begin(), order.end()));

    std::vector<Point> result;
    result.reserve(n);
    for (size_t i : best_order) {
        result.push_back(positions[i]);
    }
    return result;
}

}  // namespace halvik
