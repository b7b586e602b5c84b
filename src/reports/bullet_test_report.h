#pragma once
// The ammunition test report: one page with the score lines, the enlarged group on the face, a
// histogram of the scores and the group statistics.

#include <filesystem>
#include "reports/file_opener.h"
#include "reports/histogram.h"
#include "session/report_data.h"

namespace halvik {

inline constexpr double kGroupZoom = 3.5;

// Writes the report to `filename` and opens it; returns whether it was written. A group of
// fewer than two shots or all at one point, a discipline without a face or a file that cannot
// be written yield none (and a console line).
bool make_bullet_test_report(const BulletTestReportData& data,
                             const std::filesystem::path& filename, HistogramRenderer& histogram,
                             FileOpener& opener);

}  // namespace halvik
