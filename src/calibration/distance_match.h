#pragma once
// Distances between the shots of a group, comparing located with measured distances, and
// putting located shots in the order of the measured holes.

#include <optional>
#include <vector>

#include "location/geometry.h"

namespace halvik {

// n x n distances in mm, symmetric with a zero diagonal. Pairs are taken in the order
// a = 0 .. n-2, b = a+1 .. n-1.
using DistanceMatrix = std::vector<std::vector<double>>;

DistanceMatrix calc_distances(const std::vector<Point>& positions);

struct DistanceComparison {
    // Least-squares line (located - measured) = slope * measured + intercept over all pairs.
    double slope = 0;
    double intercept = 0;
    double error = 0;  // mean |located - measured| over all pairs, mm
};

// Nothing (and "Shots don't match" on the console) when the matrices differ in size.
std::optional<DistanceComparison> compare_distances(const DistanceMatrix& located,
                                                    const DistanceMatrix& measured);

// The positions reordered to fit the reference group best: of all orderings, taken in
// lexicographic order, the strictly smallest distance error below 1000 mm wins (the first on
// ties; the given order when none is below). Throws CalibrationFailed when the groups differ in
// size. A branch-and-bound search finds the ordering an exhaustive search would pick without
// trying all n! of them.
std::vector<Point> match_shots(const std::vector<Point>& reference,
                               const std::vector<Point>& positions);

}  // namespace halvik
