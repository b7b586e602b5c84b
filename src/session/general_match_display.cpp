// The display rules of the shooting window: its size and fonts, the time text and the face
// as shown (cropped by the zoom or to the followed square, and scaled to the target area).

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <opencv2/imgproc.hpp>
#include <vector>

#include "session/general_match.h"

namespace halvik {
namespace {

// The fixed size of the window on Linux; smaller screens get their available area.
constexpr ScreenSize kLinuxWindow{1800, 900};

}  // namespace

int shooting_font_size(int window_width) {
    if (window_width < 1000) return 8;
    if (window_width < 1200) return 10;
    if (window_width < 1400) return 12;
    if (window_width < 1600) return 14;
    if (window_width < 1800) return 16;
    return 18;
}

ScreenSize shooting_window_size(ScreenSize available) {
#if defined(_WIN32)
    return {static_cast<int>(available.width * 0.98), static_cast<int>(available.height * 0.92)};
#elif defined(__linux__)
    // A window larger than the screen would hide its control area.
    if (available.width <= 0 || available.height <= 0) return kLinuxWindow;
    return {std::min(kLinuxWindow.width, available.width),
            std::min(kLinuxWindow.height, available.height)};
#else
    return {static_cast<int>(available.width * 0.95), static_cast<int>(available.height * 0.92)};
#endif
}

std::string elapsed_text(double seconds) {
    const long total = std::max(0L, static_cast<long>(std::floor(seconds)));
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%ld:%ld:%ld", total / 3600, (total % 3600) / 60,
                  total % 60);
    return buffer;
}

namespace {

bool column_has_content(const cv::Mat& picture, int column) {
    for (int row = 0; row < picture.rows; ++row) {
        const cv::Vec3b& pixel = picture.at<cv::Vec3b>(row, column);
        if (pixel[0] || pixel[1] || pixel[2]) return true;
    }
    return false;
}

// Width of the bounding box of the non-black content.
double content_width(const cv::Mat& picture) {
    // The faces' ground is not black, so both edge columns usually hold content: no full scan.
    if (column_has_content(picture, 0) && column_has_content(picture, picture.cols - 1)) {
        return picture.cols;
    }
    std::vector<cv::Mat> channels;
    cv::split(picture, channels);
    cv::Mat content = channels[0].clone();
    for (std::size_t c = 1; c < channels.size(); ++c) {
        cv::max(content, channels[c], content);
    }
    std::vector<cv::Point> points;
    cv::findNonZero(content, points);
    return points.empty() ? picture.cols : cv::boundingRect(points).width;
}

}  // namespace

cv::Rect zoom_square(const cv::Mat& picture, double zoom) {
    const double width = content_width(picture);
    const int lo = static_cast<int>(std::lround(width / 2 - width / (2 * zoom)));
    const int hi = static_cast<int>(std::lround(width / 2 + width / (2 * zoom)));
    return {lo, lo, std::max(1, hi - lo), std::max(1, hi - lo)};
}

DisplayGeometry square_geometry(const cv::Mat& picture, const cv::Rect& wanted, int side) {
    const int out = std::max(1, side);
    DisplayGeometry placed;
    const cv::Rect inside = wanted & cv::Rect(0, 0, picture.cols, picture.rows);
    if (inside.area() == 0 || wanted.width <= 0) return placed;
    placed.inside = inside;
    const double f = static_cast<double>(out) / wanted.width;
    auto at = [f, out](int v) { return std::clamp(static_cast<int>(std::lround(v * f)), 0, out); };
    const cv::Rect local = inside - wanted.tl();
    placed.target = cv::Rect(at(local.x), at(local.y), at(local.x + local.width) - at(local.x),
                             at(local.y + local.height) - at(local.y));
    return placed;
}

cv::Mat display_face(const cv::Mat& picture, double zoom, int side) {
    return display_square(picture, zoom_square(picture, zoom), side);
}

cv::Mat display_square(const cv::Mat& picture, const cv::Rect& wanted, int side) {
    const int out = std::max(1, side);
    // Only the part of the square inside the raster is scaled; the rest stays black. A wide
    // crop (zoom below 1) is never built at full size.
    cv::Mat shown(out, out, picture.type(), cv::Scalar::all(0));
    const DisplayGeometry placed = square_geometry(picture, wanted, side);
    const cv::Rect& inside = placed.inside;
    const cv::Rect& target = placed.target;
    if (inside.area() == 0 || target.area() == 0) return shown;
    cv::Mat scaled;
    const int interpolation = inside.width > target.width ? cv::INTER_AREA : cv::INTER_LINEAR;
    cv::resize(picture(inside), scaled, target.size(), 0, 0, interpolation);
    scaled.copyTo(shown(target));
    return shown;
}

}  // namespace halvik
