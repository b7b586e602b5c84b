/*
 * Locates stored frames under one trial calibration. calc_shot_XY turns four captures into path
 * differences and crosses them into a point, and calc_all_shots runs it over the rows, collecting
 * the points and, in ALL mode, averaging the per-frame error estimates. A frame that cannot be
 * solved throws instead of being skipped, so a returned batch has one main point for each input
 * row.
 */
#include "calibration/batch_solve.h"

#include <string>

#include "location/five_crossings.h"
#include "location/search.h"

namespace halvik {

FrameCrossings calc_shot_XY(const CalibrationRecord& cal, long ICR1, long ICR3, long ICR4,
                            long ICR5, double f, double treshold, SolveMode mode) {
    PathDifferences s;
    try {
        s = PathDifferences::from_array(differences(cal.v, f, ICR1, ICR3, ICR4, ICR5));
    } catch (const BadShot& e) {
        // BadShot is translated so that callers meet the same exception type here as for a missing
        // crossing.
        throw CalibrationFailed(std::string("frame without path differences: ") + e.what());
    }
    const auto main = main_crossing(cal, s, treshold);
    if (!main) {
        throw CalibrationFailed("no main crossing for frame " + std::to_string(ICR1) + " " +
                                std::to_string(ICR3) + " " + std::to_string(ICR4) + " " +
                                std::to_string(ICR5));
    }
    FrameCrossings result;
    result.main = *main;
    if (mode == SolveMode::ALL) {
        const auto sides = side_crossings(cal, s, treshold);
        for (size_t i = 0; i < sides.size(); ++i) {
            if (!sides[i]) {
                throw CalibrationFailed("no side crossing " + std::to_string(i + 1) +
                                        " for frame " + std::to_string(ICR1) + " " +
                                        std::to_string(ICR3) + " " + std::to_string(ICR4) + " " +
                                        std::to_string(ICR5));
            }
            // All four sides must exist, because the error estimate in calc_all_shots takes every
            // one of them.
            result.sides[i] = *sides[i];
        }
    }
    return result;
}

BatchResult calc_all_shots(const CaptureRows& raw, const CalibrationRecord& cal, double f,
                           double treshold, SolveMode mode) {
    // Also keeps the mean below from dividing by zero.
    if (raw.empty()) {
        throw CalibrationFailed("no frames to solve");
    }
    BatchResult result;
    result.main.reserve(raw.size());
    double deviation_sum = 0;
    for (const auto& row : raw) {
        const auto frame = calc_shot_XY(cal, row[0], row[1], row[2], row[3], f, treshold, mode);
        result.main.push_back(frame.main);
        if (mode == SolveMode::ALL) {
            for (size_t i = 0; i < 4; ++i) {
                result.sides[i].push_back(frame.sides[i]);
            }
            deviation_sum += error_estimate(frame.main, frame.sides[0], frame.sides[1],
                                            frame.sides[2], frame.sides[3]);
        }
    }
    if (mode == SolveMode::ALL) {
        // Two frames with estimates 0.2 and 0.4 give 0.3. In MAIN mode the value stays 0, which
        // then means not computed rather than perfect agreement.
        result.self_deviation = deviation_sum / static_cast<double>(raw.size());
    }
    return result;
}

}  // namespace halvik
