#pragma once
// What the session's reports show of a session: the session fills these in, the reports lay
// them out on pages.

#include <string>
#include <vector>

#include "faces/draw_functions.h"

namespace halvik {

// The session report: a scorecard with the total, the series' faces and score lines.
struct SessionReportData {
    std::string discipline;
    ShotList shots;              // counted positions in mm, newest first
    std::vector<double> scores;  // `all_shots`: counted scores, oldest first (a miss is 0)
    std::string shooter_name;
    std::string date;  // "17-Dec-2026"
    bool decimals = false;
    std::vector<int> inner_ten_list;  // 1-based shot numbers, integer scoring
    // Shots whose region crosses a scoring line ("Shot 3: 9, could be 10"), oldest first.
    std::vector<std::string> line_shots;
};

// The ammunition test report: the group, enlarged, with its statistics.
struct BulletTestReportData {
    std::string discipline;
    ShotList shots;              // mm, newest first, centred on their mean
    std::vector<double> scores;  // counted scores, oldest first
    std::string comment;
    std::string date;
    bool decimals = true;  // the report writes decimal scores whatever this says
    std::vector<int> inner_ten_list;
};

}  // namespace halvik
