/*
 * Locates one shot by crossing hyperbola branches, each given by a pair of microphones and their
 * path difference. five_crossings searches the main crossing, refines it if asked, and then
 * searches four side crossings whose scatter around it gives the self deviation. Each stage needs
 * the one before: without a main crossing, or with a side missing, the result is returned as far
 * as it got.
 */
#include "location/five_crossings.h"

#include "location/search.h"
#include "location/search_detail.h"

namespace halvik {

std::optional<Point> main_crossing(const CalibrationRecord& c, const PathDifferences& s,
                                   double treshold) {
    return cross_point(c.M1x, c.M1y, c.M3x, c.M3y, s.S13, c.M2x, c.M2y, c.M4x, c.M4y, s.S24,
                       treshold);
}

std::optional<Point> main_crossing_supersonic(const CalibrationRecord& c, const PathDifferences& s,
                                              double treshold) {
    return cross_point(c.M1x, c.M1y, c.M3x, c.M3y, s.S13, c.M2x, c.M2y, c.M3x, c.M3y, s.S23,
                       treshold);
}

// Must name the same pairs as main_crossing and main_crossing_supersonic, since the refinement
// starts from their point and has to solve the same two equations.
std::array<BranchEquation, 2> main_equations(const CalibrationRecord& c, const PathDifferences& s,
                                             bool supersonic) {
    const BranchEquation first{{c.M1x, c.M1y}, {c.M3x, c.M3y}, s.S13};
    if (supersonic) return {first, BranchEquation{{c.M2x, c.M2y}, {c.M3x, c.M3y}, s.S23}};
    return {first, BranchEquation{{c.M2x, c.M2y}, {c.M4x, c.M4y}, s.S24}};
}

// With a treshold of 0.1 the point may move 1 + 20 * 0.1 = 3 mm; even a treshold of 0 leaves 1 mm.
double refinement_reach(double treshold) {
    return 1.0 + 20 * treshold;
}

std::optional<Refinement> refine_main_crossing(const CalibrationRecord& cal,
                                               const PathDifferences& s, Point searched,
                                               double treshold, bool supersonic) {
    const auto equations = main_equations(cal, s, supersonic);
    return refine_crossing(equations[0], equations[1], searched, refinement_reach(treshold));
}

std::array<std::optional<Point>, 4> side_crossings(const CalibrationRecord& c,
                                                   const PathDifferences& s, double treshold) {
    // Four branches serve the four crossings; each is prepared once.
    using search_detail::Branch;
    const Branch b12(c.M1x, c.M1y, c.M2x, c.M2y, s.S12);
    const Branch b23(c.M2x, c.M2y, c.M3x, c.M3y, s.S23);
    const Branch b34(c.M3x, c.M3y, c.M4x, c.M4y, s.S34);
    const Branch b14(c.M1x, c.M1y, c.M4x, c.M4y, s.S14);
    return {
        search_detail::search(b12, b23, treshold),
        search_detail::search(b23, b34, treshold),
        search_detail::search(b34, b14, treshold),
        search_detail::search(b12, b14, treshold),
    };
}

FiveCrossings five_crossings(const CalibrationRecord& cal, const PathDifferences& s,
                             double main_threshold, double side_threshold, bool refine) {
    FiveCrossings result;
    result.main = main_crossing(cal, s, main_threshold);
    if (!result.main) {
        return result;
    }
    if (refine) {
        // The supersonic flag keeps its default, which matches the M2-M4 pair that main_crossing
        // used above.
        const auto refined = refine_main_crossing(cal, s, *result.main, main_threshold);
        if (refined) {
            result.main = refined->position;
            result.refinement_residual = refined->residual;
        } else {
            // The search's point stays in place as the main crossing, and only this flag tells
            // that it is unrefined.
            result.refinement_failed = true;
        }
    }
    // The sides are searched but not refined, so the self deviation may mix a refined main
    // crossing with searched side crossings.
    result.sides = side_crossings(cal, s, side_threshold);
    for (const auto& side : result.sides) {
        if (!side) {
            // One missing side leaves the self deviation empty, while the sides that were found
            // stay in the result.
            return result;
        }
    }
    result.self_deviation = error_estimate(*result.main, *result.sides[0], *result.sides[1],
                                           *result.sides[2], *result.sides[3]);
    return result;
}

}  // namespace halvik
