#pragma once
// The chart of a shooter's sessions over time: the totals on the left axis, the mean radius on
// the right one, one point per session.

#include <optional>
#include <vector>

class QChartView;
class QWidget;

namespace halvik {

struct HistoryChartPoint {
    std::optional<double> time;  // Unix seconds; when one is unknown the axis counts sessions
    double total = 0;
    std::optional<double> mean_radius;  // mm
};

// A chart view of the points, oldest first, owned by `parent`.
QChartView* make_history_chart(const std::vector<HistoryChartPoint>& points, QWidget* parent);

}  // namespace halvik
