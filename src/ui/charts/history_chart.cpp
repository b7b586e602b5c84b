/*
 * Builds a chart view with two lines over the same sessions: totals on the left axis and mean
 * radii, dashed, on the right. One pass over the points fills both lines and gathers the extremes
 * that later set the axis ranges. The horizontal axis shows dates if every point has a time,
 * otherwise the session number.
 */
#include "ui/charts/history_chart.h"

#include <QChart>
#include <QChartView>
#include <QDateTime>
#include <QDateTimeAxis>
#include <QLineSeries>
#include <QPainter>
#include <QPen>
#include <QScatterSeries>
#include <QValueAxis>
#include <algorithm>

namespace halvik {
namespace {

// The axis range around the values with a little room, and something for a single value.
std::pair<double, double> padded(double low, double high) {
    // A tenth of the span, but at least 0.5: 500 to 580 becomes 492 to 588, and a single 540
    // becomes 539.5 to 540.5.
    const double room = std::max((high - low) * 0.1, 0.5);
    return {low - room, high + room};
}

}  // namespace

QChartView* make_history_chart(const std::vector<HistoryChartPoint>& points, QWidget* parent) {
    auto* chart = new QChart;
    chart->setAnimationOptions(QChart::NoAnimation);
    // A single point without a time switches the whole chart to session numbers, so the two scales
    // never mix.
    const bool by_time = !points.empty() && std::all_of(points.begin(), points.end(),
                                                        [](const auto& p) { return p.time; });
    auto x_of = [&](std::size_t i) {
        // The date axis counts in milliseconds, the points in seconds. Session numbers start at 1.
        return by_time ? *points[i].time * 1000.0 : static_cast<double>(i + 1);
    };

    auto* totals = new QLineSeries;
    totals->setName("Total");
    totals->setPointsVisible(true);
    auto* radii = new QLineSeries;
    radii->setName("Mean radius (mm)");
    radii->setPointsVisible(true);
    QPen dashed(QColor(200, 80, 20));
    dashed.setWidth(2);
    dashed.setStyle(Qt::DashLine);
    radii->setPen(dashed);
    // With no points these values stand, and the total axis runs from -0.5 to 1.5.
    double total_low = 0, total_high = 1, radius_high = 1;
    for (std::size_t i = 0; i < points.size(); ++i) {
        totals->append(x_of(i), points[i].total);
        // A session without a mean radius adds no point; the line joins its neighbours directly.
        if (points[i].mean_radius) radii->append(x_of(i), *points[i].mean_radius);
        // The first total replaces the starting values, which would otherwise stretch the range
        // down to 0.
        total_low = i == 0 ? points[i].total : std::min(total_low, points[i].total);
        total_high = i == 0 ? points[i].total : std::max(total_high, points[i].total);
        radius_high = std::max(radius_high, points[i].mean_radius.value_or(0));
    }
    chart->addSeries(totals);
    chart->addSeries(radii);

    QAbstractAxis* x_axis = nullptr;
    if (by_time) {
        auto* axis = new QDateTimeAxis;
        axis->setFormat("d MMM");
        axis->setTitleText("Date");
        // Relies on the points being in time order, as only the first and the last set the range.
        const double first = x_of(0), last = x_of(points.size() - 1);
        // 5% of the span, but at least 12 hours in milliseconds. The two meet at 10 days; 30 days
        // give 1.5 days on each side.
        const double room = std::max((last - first) * 0.05, 12 * 3600 * 1000.0);
        axis->setRange(QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(first - room)),
                       QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(last + room)));
        x_axis = axis;
    } else {
        auto* axis = new QValueAxis;
        axis->setTitleText("Session");
        axis->setLabelFormat("%d");
        // One free place on either side: 5 sessions give 0 to 6.
        axis->setRange(0, static_cast<double>(points.size()) + 1);
        x_axis = axis;
    }
    chart->addAxis(x_axis, Qt::AlignBottom);
    auto* total_axis = new QValueAxis;
    total_axis->setTitleText("Total");
    const auto [low, high] = padded(total_low, total_high);
    total_axis->setRange(low, high);
    chart->addAxis(total_axis, Qt::AlignLeft);
    auto* radius_axis = new QValueAxis;
    radius_axis->setTitleText("Mean radius (mm)");
    // radius_high starts at 1, so the axis reaches at least 1.2 even without radii.
    radius_axis->setRange(0, radius_high * 1.2);
    chart->addAxis(radius_axis, Qt::AlignRight);
    totals->attachAxis(x_axis);
    totals->attachAxis(total_axis);
    radii->attachAxis(x_axis);
    radii->attachAxis(radius_axis);
    chart->legend()->setAlignment(Qt::AlignTop);

    // The view takes ownership of the chart, which already owns its series and axes. A parent, if
    // given, deletes the view; otherwise the caller must.
    auto* view = new QChartView(chart, parent);
    view->setRenderHint(QPainter::Antialiasing);
    return view;
}

}  // namespace halvik
