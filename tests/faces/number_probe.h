#pragma once
// Probes for drawn faces: ring lines sampled on the lower-right diagonal (where no face places a
// number) and ring numbers compared glyph by glyph.

#include <cmath>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#include <string>

#include "faces/face_table.h"

namespace halvik::testing {

inline face::Rgb rgb_at(const cv::Mat& raster, int col, int row) {
    const cv::Vec3b p = raster.at<cv::Vec3b>(row, col);
    return {p[0], p[1], p[2]};
}

// A colour by its palette name, so that a failed comparison reads "black" vs "light grey".
inline std::string colour_name(face::Rgb c) {
    namespace p = face::palette;
    if (c == p::background) return "background";
    if (c == p::black) return "black";
    if (c == p::white) return "white";
    if (c == p::light_grey) return "light grey";
    if (c == p::red) return "red";
    return "(" + std::to_string(c.r) + ", " + std::to_string(c.g) + ", " + std::to_string(c.b) +
           ")";
}

// The palette name of the pixel at (col, row).
inline std::string at(const cv::Mat& raster, int col, int row) {
    return colour_name(rgb_at(raster, col, row));
}

// The pixel on the lower-right diagonal nearest to `rho` pixels from the centre (it lies within
// 0.71 px of that distance).
inline std::string on_diagonal(const cv::Mat& raster, double rho) {
    const int d = static_cast<int>(std::lround(rho / std::sqrt(2.0)));
    return at(raster, face::centre_px + d, face::centre_px + d);
}

// How a drawn number compares with the glyph of `text` set at the bottom-left corner (col, row)
// in the face font: `covered` counts the glyph's fully covered pixels, `wrong` those of them that
// the raster does not show in `colour`.
struct GlyphMatch {
    int covered = 0;
    int wrong = 0;
};

inline GlyphMatch match_number(const cv::Mat& raster, const std::string& text, int col, int row,
                               face::Rgb colour) {
    // The glyph drawn alone, at the same sub-pixel phase, in a small window around the corner.
    constexpr int left = 10;
    constexpr int above = 40;
    cv::Mat glyph(60, 80, CV_8UC1, cv::Scalar(0));
    cv::putText(glyph, text, {left, above}, cv::FONT_HERSHEY_SIMPLEX, 1.0, cv::Scalar(255), 2,
                cv::LINE_AA);
    GlyphMatch m;
    for (int r = 0; r < glyph.rows; ++r) {
        for (int c = 0; c < glyph.cols; ++c) {
            if (glyph.at<unsigned char>(r, c) != 255) continue;
            const int rc = col - left + c;
            const int rr = row - above + r;
            if (rc < 0 || rr < 0 || rc >= raster.cols || rr >= raster.rows) continue;
            ++m.covered;
            if (!(rgb_at(raster, rc, rr) == colour)) ++m.wrong;
        }
    }
    return m;
}

}  // namespace halvik::testing
