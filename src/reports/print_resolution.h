#pragma once
// Pictures are embedded at the resolution they are printed at: a face raster of 1700 pixels
// printed 160 points wide would be 765 pixels per inch, far finer than a printer shows, and
// every extra pixel costs deflate time and file size.

#include <opencv2/core.hpp>

namespace halvik {

// The finest a printed picture needs, in pixels per inch.
inline constexpr double kPrintPixelsPerInch = 300;

// The raster shrunk by the largest whole factor that keeps at least kPrintPixelsPerInch across
// the printed width and height (in points), averaging the pixels each new one covers; the
// raster itself when it is not at least twice that fine. A whole factor is the fast way of
// the area average.
cv::Mat at_print_resolution(const cv::Mat& raster, double width_pt, double height_pt);

}  // namespace halvik
