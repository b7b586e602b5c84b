#pragma once
// Solving a stored set of frames under one trial calibration: the main crossing of every frame,
// or all five crossings and the set's self deviation. No temperature compensation, limits,
// correction or distance scaling: the calibration fits call this for every trial value.

#include <array>
#include <stdexcept>
#include <vector>

#include "core/models.h"
#include "location/geometry.h"

namespace halvik {

// A batch or a fit that cannot give a result: a frame without path differences or without a
// crossing, matrices of different sizes, no frames at all.
class CalibrationFailed : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// One row per frame: the captures of M1, M2, M3, M4 (ICR1, ICR3, ICR4, ICR5), as a session keeps
// them.
using CaptureRows = std::vector<std::array<int, 4>>;

enum class SolveMode {
    MAIN,  // main crossing only
    ALL,   // main crossing, four side crossings and the self deviation
};

struct FrameCrossings {
    Point main;
    // In ALL mode: 1-2/2-3, 2-3/3-4, 3-4/1-4, 1-2/1-4.
    std::array<Point, 4> sides{};
};

// One frame at sound speed cal.v and timer rate f (the scale factors, offsets and cal_temp of
// `cal` are not used). Throws CalibrationFailed.
FrameCrossings calc_shot_XY(const CalibrationRecord& cal, long ICR1, long ICR3, long ICR4,
                            long ICR5, double f, double treshold, SolveMode mode);

struct BatchResult {
    std::vector<Point> main;                  // one row per frame, in input order
    std::array<std::vector<Point>, 4> sides;  // ALL mode only, same row order
    double self_deviation = 0;                // ALL mode: mean of the frames' self deviations
};

// Every frame in order; any failing frame fails the batch (CalibrationFailed).
BatchResult calc_all_shots(const CaptureRows& raw, const CalibrationRecord& cal, double f,
                           double treshold, SolveMode mode);

}  // namespace halvik
