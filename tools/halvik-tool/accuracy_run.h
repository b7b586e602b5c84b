#pragma once
// The accuracy measurement behind `halvik-tool accuracy`: shots fired through the virtual
// target's physics (exact sound paths, the timer's counts, a random timer start per shot) and
// located by the station's own arithmetic, against the limit that the counts themselves set
// (the exact crossing of the two quantised hyperbolas).

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/models.h"
#include "location/geometry.h"

namespace halvik::tool {

struct AccuracyOptions {
    std::uint16_t fw_version = 0;
    int shots = 2000;  // random shots over the face area
    bool precise = false;
    double temperature = 22;  // C
    CalibrationRecord cal;
    std::string face = "air_rifle_target";  // whose decimal scores are compared
    std::uint32_t seed = 1;
};

inline constexpr double kAccuracyHalfSide = 80;  // mm: shots within +-80 mm
inline constexpr double kAccuracyGridStep = 5;   // mm between the map's points

struct AccuracyShot {
    Point truth;
    std::optional<Point> located;  // none: refused
    std::optional<Point> limit;    // the exact crossing of the shot's counts
    bool decimal_differs = false;
};

struct ErrorStats {
    double max = 0;
    double mean = 0;
    double rms = 0;
    int count = 0;
};

struct AccuracyRun {
    double timer_rate = 0;
    std::vector<AccuracyShot> random;  // the random shots
    std::vector<AccuracyShot> grid;    // row by row from the lower left, `grid_side` a row
    int grid_side = 0;
    ErrorStats located;               // over the random shots that were located
    ErrorStats limit;                 // the same shots' quantisation limit
    int refused = 0;                  // random shots refused
    double decimal_differ_share = 0;  // of the located random shots
    double refused_area = 0;          // mm^2 of the +-80 mm square, from the grid
};

// Throws std::invalid_argument for a firmware version in no family or a face that does not
// exist.
AccuracyRun measure_accuracy(const AccuracyOptions& options);

}  // namespace halvik::tool
