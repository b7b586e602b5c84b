#pragma once
// Firmware families: the version number selects timer rate, model label and the pipeline's
// limits. Boundaries are exclusive: 1000, 2000, 3000 and 4000 and up are in no family.

#include <cstdint>
#include <optional>
#include <string>

namespace halvik {

struct FirmwareFamily {
    int number = 0;                        // 0..3
    double timer_rate = 0;                 // Hz
    std::string model_label;               // "Halvik Pica", ...
    std::optional<double> limit_side;      // |S12|, |S14|, |S23|, |S34| in mm; none for family 3
    std::optional<double> limit_diagonal;  // |S13|, |S24|
    double search_tolerance = 0;           // mm
    bool side_crossings = true;
};

// The family of a version, or none for 1000, 2000, 3000 and 4000 up.
std::optional<FirmwareFamily> firmware_family(std::uint16_t version);

// The timer rate after a version query: 2 MHz for every version above 1000 and below 4000
// (boundaries 2000 and 3000 included); otherwise the current rate, since nothing sets the
// 2 MHz rate back during a run.
double timer_rate_for_version(std::uint16_t version, double current);

}  // namespace halvik
