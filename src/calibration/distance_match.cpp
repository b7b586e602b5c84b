#include "calibration/distance_match.h"

#include <algorithm>
#include <cmath>
#include <limits>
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

namespace {

// The orderings are searched depth first, position by position, each position taking the
// unused indices in increasing order, so complete orderings come up in lexicographic order. A
// partial ordering is dropped when the pair errors it fixes already, plus the least each pair
// that involves a free position can add, exceed the best sum so far: none of its completions can
// win. Every complete ordering reached is scored exactly as the exhaustive search scores it
// (same pairs, same order of summing) and kept only when strictly better, so the ordering picked,
// ties included, is the exhaustive search's.
class OrderSearch {
  public:
    OrderSearch(const DistanceMatrix& given, const DistanceMatrix& wanted)
        : given_(given),
          wanted_(wanted),
          n_(given.size()),
          pairs_(static_cast<double>(n_ * (n_ - 1) / 2)),
          order_(n_),
          used_(n_, false),
          free_(n_),
          least_any_(n_, std::vector<double>(n_, 0.0)) {
        for (size_t a = 0; a < n_; ++a) {
            for (size_t b = a + 1; b < n_; ++b) {
                double least = std::numeric_limits<double>::infinity();
                for (size_t r = 0; r < n_; ++r) {
                    for (size_t s = 0; s < n_; ++s) {
                        const double t = r == s ? least : term(r, s, a, b);
                        if (t < least) least = t;
                    }
                }
                least_any_[a][b] = least;
            }
        }
        limit_ = with_slack(kErrorBound * pairs_);
        seed_limit();
    }

    // Empty when no ordering comes below the bound.
    std::vector<size_t> best() {
        place(0, 0.0);
        return best_order_;
    }

  private:
    // Sums of up to 45 non-negative terms added in another order differ by far less than this
    // part; pruning only beyond it keeps every ordering that could tie or win.
    static double with_slack(double sum) { return sum * (1 + 1e-9); }

    double term(size_t index_a, size_t index_b, size_t a, size_t b) const {
        return std::fabs(given_[index_a][index_b] - wanted_[a][b]);
    }

    // The error of a complete ordering, exactly as the exhaustive search forms it.
    double error_of(const std::vector<size_t>& order) const {
        double abs_sum = 0;
        for (size_t a = 0; a + 1 < n_; ++a) {
            for (size_t b = a + 1; b < n_; ++b) abs_sum += term(order[a], order[b], a, b);
        }
        return abs_sum / pairs_;
    }

    // What the pairs of position k with the positions before it add when `index` goes there.
    double added_by(size_t k, size_t index) const {
        double sum = 0;
        for (size_t j = 0; j < k; ++j) sum += term(order_[j], index, j, k);
        return sum;
    }

    // The least the pairs with a free position (after k) can add: a pair with a placed position
    // takes its cheapest free index, a pair of free positions the cheapest pair of any two
    // indices. Infinite when a position has no finite choice left.
    double least_remaining(size_t k) {
        size_t free_count = 0;
        for (size_t i = 0; i < n_; ++i) {
            if (!used_[i]) free_[free_count++] = i;
        }
        double sum = 0;
        for (size_t l = k + 1; l < n_; ++l) {
            for (size_t j = 0; j <= k; ++j) {
                double least = std::numeric_limits<double>::infinity();
                for (size_t f = 0; f < free_count; ++f) {
                    const double t = term(order_[j], free_[f], j, l);
                    if (t < least) least = t;
                }
                sum += least;
            }
            for (size_t m = l + 1; m < n_; ++m) sum += least_any_[l][m];
        }
        return sum;
    }

    void place(size_t k, double fixed) {
        if (k == n_) {
            const double error = error_of(order_);
            if (error < best_error_) {
                best_error_ = error;
                best_order_ = order_;
                limit_ = std::min(limit_, with_slack(error * pairs_));
            }
            return;
        }
        for (size_t index = 0; index < n_; ++index) {
            if (used_[index]) continue;
            const double sum = fixed + added_by(k, index);
            if (!(sum <= limit_)) continue;  // also drops sums that are not numbers
            order_[k] = index;
            used_[index] = true;
            if (sum + least_remaining(k) <= limit_) place(k + 1, sum);
            used_[index] = false;
        }
    }

    // A quick greedy ordering from every first index tightens the limit before the search
    // starts; only the limit, never the answer, comes from it.
    void seed_limit() {
        for (size_t first = 0; first < n_; ++first) {
            std::fill(used_.begin(), used_.end(), false);
            order_[0] = first;
            used_[first] = true;
            for (size_t k = 1; k < n_; ++k) {
                size_t pick = n_;
                double cheapest = std::numeric_limits<double>::infinity();
                for (size_t index = 0; index < n_; ++index) {
                    if (used_[index]) continue;
                    const double added = added_by(k, index);
                    if (pick == n_ || added < cheapest) {
                        pick = index;
                        cheapest = added;
                    }
                }
                order_[k] = pick;
                used_[pick] = true;
            }
            const double error = error_of(order_);
            if (error < kErrorBound) limit_ = std::min(limit_, with_slack(error * pairs_));
        }
        std::fill(used_.begin(), used_.end(), false);
    }

    const DistanceMatrix& given_;
    const DistanceMatrix& wanted_;
    const size_t n_;
    const double pairs_;
    std::vector<size_t> order_;
    std::vector<bool> used_;
    std::vector<size_t> free_;  // the unused indices, for least_remaining
    DistanceMatrix least_any_;  // [a][b], a < b: the smallest term of the pair over all indices
    double limit_ = 0;          // sums above this cannot win
    double best_error_ = kErrorBound;
    std::vector<size_t> best_order_;
};

}  // namespace

std::vector<Point> match_shots(const std::vector<Point>& reference,
                               const std::vector<Point>& positions) {
    if (reference.size() != positions.size()) {
        console::line("Shots don't match");
        throw CalibrationFailed("the measured and the located groups differ in size");
    }
    const size_t n = positions.size();
    // Fewer than two shots have no pairs to compare: the given order stays.
    if (n < 2) return positions;
    const DistanceMatrix wanted = calc_distances(reference);
    // A reordering only permutes the distances of the given positions, so they are formed once.
    const DistanceMatrix given = calc_distances(positions);
    const std::vector<size_t> best_order = OrderSearch(given, wanted).best();
    if (best_order.empty()) return positions;

    std::vector<Point> result;
    result.reserve(n);
    for (size_t i : best_order) {
        result.push_back(positions[i]);
    }
    return result;
}

}  // namespace halvik
