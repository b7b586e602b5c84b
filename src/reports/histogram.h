#pragma once
// The score histogram of the ammunition test report: the numbers here, the drawing behind an
// interface (the chart library needs the widgets, which the engine does not link).

#include <array>
#include <cstdint>
#include <vector>

namespace halvik {

struct HistogramChart {
    std::vector<double> bar_edges;  // 11 edges, 10 equal bars over the range of the scores
    std::vector<int> bar_counts;    // 10
    // Red line on the right axis: for each of 10 equal bins from (lowest score - 0.1) to 10.9,
    // the bin's upper edge and the percentage of shots scoring above that bin.
    std::vector<std::array<double, 2>> above;
    double above_from = 0;  // lower edge of the first of those bins
};

// The chart of a list of scores (at least one).
HistogramChart make_histogram(const std::vector<double>& scores);

class HistogramRenderer {
  public:
    virtual ~HistogramRenderer() = default;
    // The chart drawn as PNG bytes of the given size in pixels: x axis "score", left axis "N",
    // right axis "Propability".
    virtual std::vector<std::uint8_t> render_png(const HistogramChart& chart, int width,
                                                 int height) = 0;
};

}  // namespace halvik
