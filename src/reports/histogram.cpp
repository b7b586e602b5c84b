#include "reports/histogram.h"

#include <algorithm>
#include <stdexcept>

namespace halvik {

namespace {

std::vector<double> equal_edges(double low, double high) {
    std::vector<double> edges(11);
    for (int i = 0; i <= 10; ++i) edges[i] = low + (high - low) * i / 10.0;
    return edges;
}

// Counts per bin; each bin holds [edge, next edge), the last one also its upper edge, and
// values outside the edges count nowhere.
std::vector<int> bin_counts(const std::vector<double>& values, const std::vector<double>& edges) {
    std::vector<int> counts(edges.size() - 1, 0);
    for (double v : values) {
        if (v < edges.front() || v > edges.back()) continue;
        const auto upper = std::upper_bound(edges.begin(), edges.end(), v);
        auto bin = static_cast<std::size_t>(upper - edges.begin()) - 1;
        bin = std::min(bin, counts.size() - 1);
        ++counts[bin];
    }
    return counts;
}

}  // namespace

HistogramChart make_histogram(const std::vector<double>& scores) {
    if (scores.empty()) throw std::invalid_argument("histogram of no scores");
    const auto [low_it, high_it] = std::minmax_element(scores.begin(), scores.end());
    double low = *low_it;
    double high = *high_it;
    if (low == high) {  // one value: a bar range of one point around it
        low -= 0.5;
        high += 0.5;
    }
    HistogramChart chart;
    chart.bar_edges = equal_edges(low, high);
    chart.bar_counts = bin_counts(scores, chart.bar_edges);

    chart.above_from = *low_it - 0.1;
    const std::vector<double> edges = equal_edges(chart.above_from, 10.9);
    const std::vector<int> counts = bin_counts(scores, edges);
    int cumulative = 0;
    const auto total = static_cast<double>(scores.size());
    for (std::size_t i = 0; i < counts.size(); ++i) {
        cumulative += counts[i];
        chart.above.push_back({edges[i + 1], 100.0 * (1.0 - cumulative / total)});
    }
    return chart;
}

}  // namespace halvik
