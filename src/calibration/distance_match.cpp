#include "calibration/distance_match.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "calibration/batch_solve.h"
#include "calibration/trial_pool.h"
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

namespace {

struct BestOrder {
    double error = kErrorBound;
    std::vector<size_t> order;  // empty: none below the bound
};

// The orderings that start with `first`, in lexicographic order; the strictly smallest error
// below the bound wins, the first on ties.
BestOrder best_order_starting_with(size_t first, const DistanceMatrix& given,
                                   const DistanceMatrix& wanted) {
    const size_t n = given.size();
    std::vector<size_t> order{first};
    for (size_t i = 0; i < n; ++i) {
        if (i != first) order.push_back(i);
    }
    BestOrder best;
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
        if (error < best.error) {
            best.error = error;
            best.order = order;
        }
    } while (std::next_permutation(order.begin() + 1, order.end()));
    return best;
}

}  // namespace

std::vector<Point> match_shots(const std::vector<Point>& reference,
                               const std::vector<Point>& positions, unsigned threads) {
    if (reference.size() != positions.size()) {
        console::line("Shots don't match");
        throw CalibrationFailed("the measured and the located groups differ in size");
    }
    const size_t n = positions.size();
    const DistanceMatrix wanted = calc_distances(reference);
    // A reordering only permutes the distances of the given positions, so they are formed once.
    const DistanceMatrix given = calc_distances(positions);

    // The orderings fall into n runs by their first index, in lexicographic order; each run is
    // searched on its own and the runs are compared in order, which picks the same ordering as
    // one search through all of them.
    std::vector<BestOrder> runs(n);
    TrialPool pool(n > 3 ? std::min<unsigned>(threads, static_cast<unsigned>(n)) : 1);
    pool.run(n,
             [&](size_t first) { runs[first] = best_order_starting_with(first, given, wanted); });

    std::vector<size_t> best_order(n);
    std::iota(best_order.begin(), best_order.end(), size_t{0});
    double best_error = kErrorBound;
    for (const BestOrder& run : runs) {
        if (!run.order.empty() && run.error < best_error) {
            best_error = run.error;
            best_order = run.order;
        }
    }

    std::vector<Point> result;
    result.reserve(n);
    for (size_t i : best_order) {
        result.push_back(positions[i]);
    }
    return result;
}

}  // namespace halvik
