#pragma once
// The calibration report page and the printer test page: a 140 mm frame at true size with the
// located shots, their distances from each other and from the group centre.

#include <filesystem>
#include <optional>
#include <string>

#include "faces/draw_functions.h"
#include "reports/file_opener.h"

namespace halvik {

struct ShotPrintData {
    std::string title;
    ShotList positions;  // located positions; drawn in reverse of this order
    double X_scale = 1.0;
    double Y_scale = 1.0;
    ShotList reference;                    // measured positions, same order as `positions`
    std::optional<double> self_deviation;  // mm
};

// The printer test page: no positions, reference or self deviation, printer factors 1.0.
ShotPrintData printer_test_page();

// Writes the page to `filename` and opens it; returns whether it was written.
bool print_shots(const ShotPrintData& data, const std::filesystem::path& filename,
                 FileOpener& opener);

}  // namespace halvik
