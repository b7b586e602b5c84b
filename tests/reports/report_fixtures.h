#pragma once
// What the report tests share: an opener that records instead of opening, a histogram renderer
// that draws one colour, and shot lists.

#include <QBuffer>
#include <QColor>
#include <QImage>
#include <cstdint>
#include <filesystem>
#include <vector>

#include "faces/draw_functions.h"
#include "reports/file_opener.h"
#include "reports/histogram.h"

namespace halvik::testing {

class RecordingOpener final : public FileOpener {
  public:
    bool open_file(const std::filesystem::path& file) override {
        opened.push_back(file);
        return true;
    }
    std::vector<std::filesystem::path> opened;
};

// Hands back a plain picture of one colour (kFlatHistogramColour) and keeps what it was asked
// to draw.
inline const QColor kFlatHistogramColour(90, 60, 200);

class FlatHistogram final : public HistogramRenderer {
  public:
    std::vector<std::uint8_t> render_png(const HistogramChart& chart, int width,
                                         int height) override {
        charts.push_back(chart);
        QImage image(width, height, QImage::Format_RGB888);
        image.fill(kFlatHistogramColour);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
    }
    std::vector<HistogramChart> charts;
};

// `count` shots at one position, as a newest-first list.
inline ShotList shots_at(std::size_t count, double x, double y) {
    return ShotList(count, std::array<double, 2>{x, y});
}

// Joins newest-first lists given oldest series first: the result is newest first.
inline ShotList firing_series(const std::vector<ShotList>& oldest_series_first) {
    ShotList all;
    for (const auto& series : oldest_series_first)
        all.insert(all.begin(), series.begin(), series.end());
    return all;
}

// Green as the shot marks paint it, after the page is rendered.
inline bool is_mark_green(const std::array<int, 3>& rgb) {
    return rgb[1] > 200 && rgb[0] < 80 && rgb[2] < 80;
}

}  // namespace halvik::testing
