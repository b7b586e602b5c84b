#pragma once
// The main crossing and the four side crossings of one shot, and their self deviation: the
// locating step shared by the live shot pipeline and the calibration batches.

#include <array>
#include <optional>

#include "core/models.h"
#include "location/geometry.h"
#include "location/refine.h"

namespace halvik {

// The six path differences of one shot in mm (distance to Mi minus distance to Mj).
struct PathDifferences {
    double S12 = 0;
    double S13 = 0;
    double S14 = 0;
    double S23 = 0;
    double S24 = 0;
    double S34 = 0;

    // From the result of `differences`: S12, S13, S14, S23, S24, S34 in that order.
    static PathDifferences from_array(const std::array<double, 6>& s) {
        return {s[0], s[1], s[2], s[3], s[4], s[5]};
    }
};

// Main crossing: M1-M3 with S13 against M2-M4 with S24.
std::optional<Point> main_crossing(const CalibrationRecord& cal, const PathDifferences& s,
                                   double treshold);

// Main crossing of a supersonic (family 3) target: M1-M3 with S13 against M2-M3 with S23.
std::optional<Point> main_crossing_supersonic(const CalibrationRecord& cal,
                                              const PathDifferences& s, double treshold);

// The side crossings in this order, each first branch before second branch:
//   0: M1-M2 (S12) with M2-M3 (S23)    1: M2-M3 (S23) with M3-M4 (S34)
//   2: M3-M4 (S34) with M1-M4 (S14)    3: M1-M2 (S12) with M1-M4 (S14)
std::array<std::optional<Point>, 4> side_crossings(const CalibrationRecord& cal,
                                                   const PathDifferences& s, double treshold);

// The two equations of the main crossing: M1-M3 with S13, then M2-M4 with S24 (M2-M3 with S23
// on a supersonic target).
std::array<BranchEquation, 2> main_equations(const CalibrationRecord& cal, const PathDifferences& s,
                                             bool supersonic = false);

// How far (mm) a refinement may move the search's point: the search stops within its tolerance
// on the first branch, a few tolerances from the crossing where the branches meet flat.
double refinement_reach(double treshold);

// The main crossing refined by Newton from the search's point; no value when it does not
// converge near that point.
std::optional<Refinement> refine_main_crossing(const CalibrationRecord& cal,
                                               const PathDifferences& s, Point searched,
                                               double treshold, bool supersonic = false);

struct FiveCrossings {
    std::optional<Point> main;
    // With refinement asked for: the residual of the refined main crossing, or none when the
    // refinement did not converge and `main` is the search's point.
    std::optional<double> refinement_residual;
    bool refinement_failed = false;
    std::array<std::optional<Point>, 4> sides;  // in the order of side_crossings
    // Mean distance of the five crossings from their mean point; only when all five exist.
    std::optional<double> self_deviation;
};

// The main crossing with `main_threshold`; when it exists, the side crossings with
// `side_threshold` and the self deviation. Without a main crossing no side crossing is tried.
// With `refine` the main crossing is refined before the self deviation is formed from it.
FiveCrossings five_crossings(const CalibrationRecord& cal, const PathDifferences& s,
                             double main_threshold, double side_threshold, bool refine = false);

}  // namespace halvik
