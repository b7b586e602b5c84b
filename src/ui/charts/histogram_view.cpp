/*
 * Builds a chart in an offscreen scene, paints it into an image and returns the PNG bytes. The
 * counts become a stepped area on the left axis and the second curve a red line on the right axis,
 * both sharing the score axis below. Series and axes must be in the chart before they are attached
 * to each other, and the layout must be activated before painting.
 */
#include "ui/charts/histogram_view.h"

#include <QAreaSeries>
#include <QBuffer>
#include <QChart>
#include <QGraphicsLayout>
#include <QGraphicsScene>
#include <QImage>
#include <QLineSeries>
#include <QPainter>
#include <QPen>
#include <QValueAxis>
#include <algorithm>
#include <stdexcept>

namespace halvik {

namespace {

QValueAxis* make_axis(const QString& title, double low, double high) {
    auto* axis = new QValueAxis;
    axis->setTitleText(title);
    axis->setRange(low, high);
    return axis;
}

}  // namespace

std::vector<std::uint8_t> ChartHistogramRenderer::render_png(const HistogramChart& data, int width,
                                                             int height) {
    // Each bar needs a left and a right edge, so 3 bars take 4 edges. The code below relies on
    // this when it reads front, back and i + 1.
    if (data.bar_counts.empty() || data.bar_edges.size() != data.bar_counts.size() + 1) {
        throw std::invalid_argument("histogram without bars");
    }
    // The scene owns the chart, the chart its series and axes.
    QGraphicsScene scene;
    auto* chart = new QChart;
    scene.addItem(chart);
    chart->setAnimationOptions(QChart::NoAnimation);
    chart->legend()->hide();
    chart->setGeometry(0, 0, width, height);

    // The bars as one stepped area, so that they stand on the numeric score axis.
    // The area series does not own its outline; the outline's parent does.
    auto* bars = new QAreaSeries;
    auto* outline = new QLineSeries(bars);
    // The outline starts and ends at zero. Edges 1, 2, 3 with counts 4, 2 give (1,0), (1,4),
    // (2,4), (2,2), (3,2), (3,0).
    outline->append(data.bar_edges.front(), 0);
    for (std::size_t i = 0; i < data.bar_counts.size(); ++i) {
        outline->append(data.bar_edges[i], data.bar_counts[i]);
        outline->append(data.bar_edges[i + 1], data.bar_counts[i]);
    }
    outline->append(data.bar_edges.back(), 0);
    bars->setUpperSeries(outline);
    bars->setColor(QColor(31, 119, 180));
    bars->setBorderColor(QColor(20, 70, 110));

    auto* above = new QLineSeries;
    for (const auto& point : data.above) above->append(point[0], point[1]);
    QPen red(Qt::red);
    red.setWidth(2);
    above->setPen(red);

    chart->addSeries(bars);
    chart->addSeries(above);

    // The score axis spans the bars and is widened where the curve reaches further; the curve's
    // last point is taken as its right end.
    double low = data.bar_edges.front();
    double high = data.bar_edges.back();
    if (!data.above.empty()) {
        low = std::min(low, data.above_from);
        high = std::max(high, data.above.back()[0]);
    }
    const int top = *std::max_element(data.bar_counts.begin(), data.bar_counts.end());

    QValueAxis* x = make_axis(QStringLiteral("score"), low, high);
    // At least 1, so that bars that are all zero still get an axis with a height.
    QValueAxis* n = make_axis(QStringLiteral("N"), 0, std::max(1, top));
    n->setLabelFormat(QStringLiteral("%d"));  // whole counts on whole ticks
    n->setTickType(QValueAxis::TicksDynamic);
    n->setTickAnchor(0);
    // Rounds top / 8 up, which keeps the axis to at most 8 steps: top 20 gives 27 / 8 = 3, so
    // ticks at 0, 3 and on to 18. The minimum of 1 covers top 0, since a zero interval would give
    // no ticks.
    n->setTickInterval(std::max(1, (top + 7) / 8));
    x->setLabelFormat(QStringLiteral("%.1f"));
    QValueAxis* percent = make_axis(QStringLiteral("Propability"), 0, 100);
    chart->addAxis(x, Qt::AlignBottom);
    chart->addAxis(n, Qt::AlignLeft);
    chart->addAxis(percent, Qt::AlignRight);
    bars->attachAxis(x);
    bars->attachAxis(n);
    above->attachAxis(x);
    above->attachAxis(percent);

    // Nothing runs the event loop here, so the chart lays out its axes on request.
    chart->setGeometry(0, 0, width, height);
    chart->layout()->activate();

    QImage image(width, height, QImage::Format_RGB888);
    image.fill(Qt::white);
    {
        // The inner block ends the painter before the image is saved. Source and target rectangles
        // are equal, so the scene is drawn at scale 1.
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        scene.render(&painter, QRectF(0, 0, width, height), QRectF(0, 0, width, height));
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // Saving to a buffer has no file name to tell the format from, so it is named.
    if (!image.save(&buffer, "PNG")) throw std::runtime_error("histogram picture not encoded");
    return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
}

}  // namespace halvik
