#pragma once
// The ordering search as it was first written: every ordering of the positions, in
// lexicographic order, scored on its own. Slow (n! orderings) and obviously right; the fast
// search must pick exactly the ordering this one picks.

#include <algorithm>
#include <cmath>
#include <numeric>
#include <random>
#include <vector>

#include "calibration/distance_match.h"

namespace halvik::reference {

struct ExhaustiveMatch {
    std::vector<size_t> order;
    int ties = 1;  // orderings with the winner's error, the winner included
};

inline ExhaustiveMatch exhaustive_match(const std::vector<Point>& reference,
                                        const std::vector<Point>& positions) {
    const size_t n = positions.size();
    const DistanceMatrix wanted = calc_distances(reference);
    const DistanceMatrix given = calc_distances(positions);
    // The pairs in summing order, flat, so that the n! orderings are tried quickly.
    std::vector<size_t> pair_a, pair_b;
    std::vector<double> wanted_of_pair;
    for (size_t a = 0; a + 1 < n; ++a) {
        for (size_t b = a + 1; b < n; ++b) {
            pair_a.push_back(a);
            pair_b.push_back(b);
            wanted_of_pair.push_back(wanted[a][b]);
        }
    }
    std::vector<double> given_flat(n * n);
    for (size_t a = 0; a < n; ++a) {
        for (size_t b = 0; b < n; ++b) given_flat[a * n + b] = given[a][b];
    }
    const size_t pairs = pair_a.size();
    std::vector<size_t> order(n);
    std::iota(order.begin(), order.end(), size_t{0});
    ExhaustiveMatch best{order};
    double best_error = 1000;
    do {
        double abs_sum = 0;
        for (size_t k = 0; k < pairs; ++k) {
            abs_sum +=
                std::fabs(given_flat[order[pair_a[k]] * n + order[pair_b[k]]] - wanted_of_pair[k]);
        }
        const double error = abs_sum / static_cast<double>(pairs);
        if (error < best_error) {
            best_error = error;
            best = {order, 1};
        } else if (error == best_error) {
            ++best.ties;
        }
    } while (std::next_permutation(order.begin(), order.end()));
    return best;
}

// The positions in the order of a match.
inline std::vector<Point> in_order(const std::vector<Point>& positions,
                                   const std::vector<size_t>& order) {
    std::vector<Point> result;
    for (size_t i : order) result.push_back(positions[i]);
    return result;
}

// A measured group and the located one to match to it, of one of four kinds by `kind % 4`:
// the same holes listed in another order, moved, turned and a little off; holes on a 10 mm grid
// listed in another order, where many orderings tie exactly; two unrelated groups; and groups
// metres wide, where often no ordering comes within the bound.
struct MatchGroup {
    std::vector<Point> reference;
    std::vector<Point> positions;
};

inline MatchGroup random_match_group(std::mt19937& rng, size_t n, int kind) {
    std::uniform_real_distribution<double> unit(0, 1);
    std::uniform_int_distribution<int> grid(0, 3);
    MatchGroup g;
    auto some_point = [&](double half_width) {
        return Point{(2 * unit(rng) - 1) * half_width, (2 * unit(rng) - 1) * half_width};
    };
    for (size_t i = 0; i < n; ++i) {
        if (kind % 4 == 1) {
            g.reference.push_back({10.0 * grid(rng), 10.0 * grid(rng)});
        } else {
            g.reference.push_back(some_point(kind % 4 == 3 ? 3000 : 30));
        }
    }
    std::vector<size_t> shuffled(n);
    std::iota(shuffled.begin(), shuffled.end(), size_t{0});
    std::shuffle(shuffled.begin(), shuffled.end(), rng);
    const double turn = 2 * 3.141592653589793 * unit(rng);
    const Point shift = some_point(50);
    for (size_t i = 0; i < n; ++i) {
        const Point p = g.reference[shuffled[i]];
        switch (kind % 4) {
            case 0: {
                const Point off = some_point(0.4);
                g.positions.push_back(
                    {p.x * std::cos(turn) - p.y * std::sin(turn) + shift.x + off.x,
                     p.x * std::sin(turn) + p.y * std::cos(turn) + shift.y + off.y});
                break;
            }
            case 1:
                g.positions.push_back({p.y + 20, -p.x});  // a quarter turn keeps the grid exact
                break;
            case 2:
                g.positions.push_back(some_point(30));
                break;
            default:
                g.positions.push_back(some_point(3000));
                break;
        }
    }
    return g;
}

}  // namespace halvik::reference
