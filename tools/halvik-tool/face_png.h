#pragma once
// The face raster as a PNG file.

#include <QByteArray>
#include <opencv2/core.hpp>

namespace halvik::tool {

// An 8-bit three-channel raster, red-green-blue, as the bytes of an RGB PNG. Rows go unfiltered
// and the deflate level is low: the faces' large flat areas compress well without filters, and
// the usual adaptive filtering with the default level costs several times as long for a file a
// little smaller. Decoded, the pixels are the raster's.
QByteArray encode_rgb_png(const cv::Mat& raster);

}  // namespace halvik::tool
