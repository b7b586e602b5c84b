#pragma once
// Reading pixels of a face raster in the face's own red-green-blue terms.

#include <algorithm>
#include <opencv2/core.hpp>
#include <ostream>

#include "faces/face_table.h"

namespace halvik::testing {

inline face::Rgb pixel(const cv::Mat& raster, int col, int row) {
    const cv::Vec3b p = raster.at<cv::Vec3b>(row, col);
    return {p[0], p[1], p[2]};
}

// Pixels of exactly `colour` in the box that a number of `chars` digits occupies when its
// bottom-left corner is at (col, row) (a digit is about 21 px wide and 22 px high).
inline int count_in_text_box(const cv::Mat& raster, int col, int row, face::Rgb colour,
                             int chars = 1) {
    int n = 0;
    for (int r = std::max(0, row - 22); r <= std::min(raster.rows - 1, row); ++r) {
        for (int c = std::max(0, col); c <= std::min(raster.cols - 1, col + 21 * chars); ++c) {
            if (pixel(raster, c, r) == colour) ++n;
        }
    }
    return n;
}

}  // namespace halvik::testing

namespace halvik::face {
inline void PrintTo(const Rgb& c, std::ostream* os) {
    *os << "(" << int(c.r) << ", " << int(c.g) << ", " << int(c.b) << ")";
}
}  // namespace halvik::face
