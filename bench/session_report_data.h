#pragma once
// A session of the given number of shots, for the session report's measurements: a spiral of
// shots around the centre of an air rifle face, in series of ten.

#include <cmath>

#include "reports/session_report.h"

namespace halvik::bench {

inline SessionReportData session_of(int shots) {
    SessionReportData data;
    data.discipline = "airrifle";
    data.shooter_name = "Soak Shooter";
    data.date = "18-Dec-2026";
    data.decimals = true;
    for (int i = 0; i < shots; ++i) {
        const double angle = i * 0.7;
        const double radius = 0.01 * (i % 300);
        data.shots.insert(data.shots.begin(), {radius * std::cos(angle), radius * std::sin(angle)});
        data.scores.push_back(10.0 + 0.1 * (i % 9));
    }
    return data;
}

}  // namespace halvik::bench
