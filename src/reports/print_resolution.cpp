/*
 * Shrinks a raster to the pixels its printed size needs, by one whole factor for both axes.
 */
#include "reports/print_resolution.h"

#include <algorithm>
#include <cmath>
#include <opencv2/imgproc.hpp>

namespace halvik {
namespace {

// Pixels the printed length needs at kPrintPixelsPerInch (72 points to the inch).
int needed_pixels(double points) {
    // The floor of 1 keeps the divisors in at_print_resolution above zero.
    return std::max(1, static_cast<int>(std::ceil(points / 72.0 * kPrintPixelsPerInch)));
}

}  // namespace

cv::Mat at_print_resolution(const cv::Mat& raster, double width_pt, double height_pt) {
    if (raster.empty() || !(width_pt > 0) || !(height_pt > 0)) return raster;
    // 1700 pixels across 160 points need 667, so the factor is 2 and 850 remain.
    const int factor =
        std::min(raster.cols / needed_pixels(width_pt), raster.rows / needed_pixels(height_pt));
    if (factor < 2) return raster;
    cv::Mat shrunk;
    cv::resize(raster, shrunk, cv::Size(raster.cols / factor, raster.rows / factor), 0, 0,
               cv::INTER_AREA);
    return shrunk;
}

}  // namespace halvik
