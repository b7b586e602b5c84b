#pragma once
// The session report: a scorecard with the total, one face picture per series of ten and one
// score line per series.

#include <filesystem>
#include <string>
#include <vector>

#include "faces/draw_functions.h"
#include "reports/file_opener.h"

namespace halvik {

// What the session report reads of a session.
struct SessionReportData {
    std::string discipline;
    ShotList shots;              // counted positions in mm, newest first
    std::vector<double> scores;  // counted scores, oldest first (a miss is 0)
    std::string shooter_name;
    std::string date;  // "17-Dec-2026"
    bool decimals = false;
    std::vector<int> inner_ten_list;  // 1-based shot numbers, integer scoring
    // Shots whose region crosses a scoring line ("Shot 3: 9, could be 10"), oldest first.
    std::vector<std::string> line_shots;
};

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
