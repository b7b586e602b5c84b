#pragma once
// The session report: a scorecard with the total, one face picture per series of ten and one
// score line per series.

#include <filesystem>
#include "reports/file_opener.h"
#include "session/report_data.h"

namespace halvik {

// Writes the session report to `filename` and opens it. Returns whether a report was written:
// a session without shots, a discipline without a face or a file that cannot be written yield
// none (and a console line).
//
// Series are cut from the scores and from the positions alike, ten by ten in firing order. A
// miss has a score and no position, so after a miss a series' picture shows the positions that
// fall into its ten places, which can belong to the next scores.
bool make_report(const SessionReportData& data, const std::filesystem::path& filename,
                 FileOpener& opener);

}  // namespace halvik
