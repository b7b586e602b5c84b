#include "faces/draw_functions.h"

#include <cmath>
#include <opencv2/imgproc.hpp>
#include <string>

#include "faces/face_table.h"

namespace halvik {
namespace {

const cv::Scalar newest_colour{255, 0, 0};
const cv::Scalar older_colour{0, 255, 0};
const cv::Scalar number_colour{255, 255, 255};

// Nearest integer, halves to even, whatever rounding mode the caller left behind.
int round_half_even(double v) {
    const double lower = std::floor(v);
    const double diff = v - lower;
    double result = lower;
    if (diff > 0.5 || (diff == 0.5 && std::fmod(lower, 2.0) != 0.0)) result = lower + 1.0;
    return static_cast<int>(result);
}

// Whether a disk at this centre can touch the raster; one that cannot (or a non-finite
// position) is left out, which is what clipping would show anyway. The test is made on the
// rounded centre that the disk is drawn at, so a disk whose edge just reaches the raster keeps
// its pixels; centres far beyond the raster are refused before they are rounded to an int.
bool touches(const cv::Mat& raster, double col, double row, int radius) {
    constexpr double far = 1e8;
    if (!std::isfinite(col) || !std::isfinite(row) || std::fabs(col) > far ||
        std::fabs(row) > far) {
        return false;
    }
    const int c = round_half_even(col);
    const int r = round_half_even(row);
    return c + radius >= 0 && r + radius >= 0 && c - radius < raster.cols &&
           r - radius < raster.rows;
}

void draw_number(cv::Mat& raster, cv::Point centre, int number) {
    cv::putText(raster, std::to_string(number), {centre.x - 10, centre.y + 10},
                cv::FONT_HERSHEY_SIMPLEX, 1.0, number_colour, 2, cv::LINE_AA);
}

}  // namespace

int mark_radius(double scale, double calibre) {
    return round_half_even(scale * calibre / 2.0);
}

cv::Point mark_centre(const std::array<double, 2>& shot, double scale) {
    return {round_half_even(face::centre_px + shot[0] * scale),
            round_half_even(face::centre_px - shot[1] * scale)};
}

namespace {
bool visible(const cv::Mat& raster, const std::array<double, 2>& shot, double scale, int radius) {
    return touches(raster, face::centre_px + shot[0] * scale, face::centre_px - shot[1] * scale,
                   radius);
}
}  // namespace

cv::Mat& draw_shots(const ShotList& shots, cv::Mat& raster, double scale, double calibre,
                    const std::vector<int>& target_numbers, bool numbers) {
    if (shots.empty()) return raster;
    const int radius = mark_radius(scale, calibre);
    const std::size_t n = shots.size();
    // Row j is the (n - 1 - j)-th oldest shot.
    auto draw_one = [&](std::size_t row, const cv::Scalar& colour) {
        if (!visible(raster, shots[row], scale, radius)) return;
        const cv::Point centre = mark_centre(shots[row], scale);
        cv::circle(raster, centre, radius, colour, cv::FILLED);
        const std::size_t oldest_index = n - 1 - row;
        if (numbers && oldest_index < target_numbers.size()) {
            draw_number(raster, centre, target_numbers[oldest_index]);
        }
    };
    for (std::size_t row = 1; row < n; ++row) draw_one(row, older_colour);
    draw_one(0, newest_colour);
    return raster;
}

cv::Mat& draw_meas_shots(const ShotList& shots, cv::Mat& raster, double scale, double calibre) {
    if (shots.empty()) return raster;
    const int radius = mark_radius(scale, calibre);
    auto draw_one = [&](std::size_t row) {
        if (!visible(raster, shots[row], scale, radius)) return;
        cv::circle(raster, mark_centre(shots[row], scale), radius, older_colour, cv::FILLED);
    };
    for (std::size_t row = 1; row < shots.size(); ++row) draw_one(row);
    draw_one(0);
    return raster;
}

cv::Mat draw_sighter() {
    cv::Mat mark(150, 150, CV_8UC3, cv::Scalar(230, 230, 230));
    const std::vector<cv::Point> triangle{{0, 0}, {150, 0}, {0, 150}};
    cv::fillConvexPoly(mark, triangle, cv::Scalar(0, 0, 0));
    return mark;
}

ShotList add_shot(const ShotList& shots, const std::array<double, 2>& shot) {
    ShotList out;
    out.reserve(shots.size() + 1);
    out.push_back(shot);
    out.insert(out.end(), shots.begin(), shots.end());
    return out;
}

}  // namespace halvik
