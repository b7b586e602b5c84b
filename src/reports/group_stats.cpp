/*
 * Cuts the central square out of a picture and enlarges it to a fixed size. The square is measured
 * by the width of what is drawn, not by the width of the picture.
 */
#include "reports/group_stats.h"

#include <algorithm>
#include <cmath>
#include <opencv2/imgproc.hpp>
#include <stdexcept>

namespace halvik {

cv::Mat zoom_image(const cv::Mat& picture, double zoom) {
    if (picture.empty() || zoom <= 0) throw std::invalid_argument("zoom_image: no picture");
    std::vector<cv::Mat> channels;
    cv::split(picture, channels);
    // Taking the maximum over the channels makes a pixel count as drawn when any one of its
    // colours is not zero.
    cv::Mat brightest = channels.front();
    for (std::size_t c = 1; c < channels.size(); ++c) brightest = cv::max(brightest, channels[c]);
    int width = cv::boundingRect(brightest).width;
    if (width == 0) width = picture.cols;  // an all-black picture: take it whole

    const double half = width / 2.0;
    // A drawn width of 700 at zoom 3.5 gives half 350 and reach 100, so the crop runs from 250 to
    // 450.
    const double reach = width / (2.0 * zoom);
    // Rounded halves to even, the way the crop has always been computed.
    const int begin = std::clamp(static_cast<int>(std::nearbyint(half - reach)), 0,
                                 std::min(picture.cols, picture.rows));
    const int end = std::clamp(static_cast<int>(std::nearbyint(half + reach)), begin + 1,
                               std::min(picture.cols, picture.rows));
    cv::Mat zoomed;
    cv::resize(picture(cv::Range(begin, end), cv::Range(begin, end)), zoomed, cv::Size(680, 680), 0,
               0, cv::INTER_CUBIC);
    return zoomed;
}

}  // namespace halvik
