/*
 * Computes the statistics of a shot group and cuts the enlarged picture of it. mean_point serves
 * both center_shots, which moves the points, and calc_dists, which leaves them alone. The numeric
 * functions answer an empty list with zero or an empty list instead of dividing by zero, while
 * zoom_image throws on an empty picture.
 */
#include "reports/group_stats.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <opencv2/imgproc.hpp>
#include <stdexcept>

namespace halvik {

namespace {

std::array<double, 2> mean_point(const ShotList& positions) {
    std::array<double, 2> mean{0, 0};
    if (positions.empty()) return mean;
    for (const auto& p : positions) {
        mean[0] += p[0];
        mean[1] += p[1];
    }
    const auto n = static_cast<double>(positions.size());
    return {mean[0] / n, mean[1] / n};
}

double distance(const std::array<double, 2>& a, const std::array<double, 2>& b) {
    return std::hypot(a[0] - b[0], a[1] - b[1]);
}

}  // namespace

ShotList& center_shots(ShotList& positions) {
    const auto mean = mean_point(positions);
    for (auto& p : positions) {
        p[0] -= mean[0];
        p[1] -= mean[1];
    }
    return positions;
}

std::vector<double> calc_dists(const ShotList& positions) {
    const auto mean = mean_point(positions);
    std::vector<double> dists;
    dists.reserve(positions.size());
    for (const auto& p : positions) dists.push_back(distance(p, mean));
    return dists;
}

// Takes the shot farthest from the origin and returns its largest distance to another shot plus
// one calibre. The positions must already be centred. Shots at x -3, 1 and 2 on one line with
// calibre 4.5: -3 is farthest, the spread is 5 and the result 9.5.
double calc_group_size(const ShotList& positions, double calibre) {
    if (positions.empty()) return 0;
    const std::array<double, 2> origin{0, 0};
    std::size_t farthest = 0;
    for (std::size_t i = 1; i < positions.size(); ++i) {
        if (distance(positions[i], origin) > distance(positions[farthest], origin)) farthest = i;
    }
    double spread = 0;
    for (const auto& p : positions) spread = std::max(spread, distance(p, positions[farthest]));
    return spread + calibre;
}

// Also true for an empty list; the coordinates must match exactly.
bool all_at_one_point(const ShotList& positions) {
    return std::all_of(positions.begin(), positions.end(),
                       [&](const auto& p) { return p == positions.front(); });
}

double mean_of(const std::vector<double>& values) {
    if (values.empty()) return 0;
    return std::accumulate(values.begin(), values.end(), 0.0) / static_cast<double>(values.size());
}

double population_deviation(const std::vector<double>& values) {
    if (values.empty()) return 0;
    const double mean = mean_of(values);
    double squares = 0;
    for (double v : values) squares += (v - mean) * (v - mean);
    return std::sqrt(squares / static_cast<double>(values.size()));
}

// 1.96 is the normal distribution's factor for 95 percent: a deviation of 0.5 over 25 values gives
// 1.96 * 0.5 / 5 = 0.196.
double confidence_half_width(double deviation, std::size_t count) {
    if (count == 0) return 0;
    return 1.96 * deviation / std::sqrt(static_cast<double>(count));
}

cv::Mat zoom_image(const cv::Mat& picture, double zoom) {
    if (picture.empty() || zoom <= 0) throw std::invalid_argument("zoom_image: no picture");
    std::vector<cv::Mat> channels;
    cv::split(picture, channels);
    // The maximum over the channels is non-zero wherever a channel is, which gives the
    // single-channel image that boundingRect needs.
    cv::Mat brightest = channels.front();
    for (std::size_t c = 1; c < channels.size(); ++c) brightest = cv::max(brightest, channels[c]);
    int width = cv::boundingRect(brightest).width;
    if (width == 0) width = picture.cols;  // an all-black picture: take it whole

    // For a width of 1000 and zoom 3.5, half is 500 and reach about 142.9, so pixels 357 up to 643
    // are kept and resized to 680 by 680.
    const double half = width / 2.0;
    const double reach = width / (2.0 * zoom);
    // Rounded halves to even, the way the crop has always been computed.
    const int begin = std::clamp(static_cast<int>(std::nearbyint(half - reach)), 0,
                                 std::min(picture.cols, picture.rows));
    // The lower bound of begin + 1 keeps one pixel even at a very high zoom, because cv::resize
    // rejects an empty image.
    const int end = std::clamp(static_cast<int>(std::nearbyint(half + reach)), begin + 1,
                               std::min(picture.cols, picture.rows));
    cv::Mat zoomed;
    cv::resize(picture(cv::Range(begin, end), cv::Range(begin, end)), zoomed, cv::Size(680, 680), 0,
               0, cv::INTER_CUBIC);
    return zoomed;
}

}  // namespace halvik
