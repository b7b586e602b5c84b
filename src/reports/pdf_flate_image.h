#pragma once
// An RGB picture as an image the PDF document holds deflated until it is saved. libharu keeps
// the pixels of every picture it is given until the document is written: a report of two
// hundred full-size faces would hold them all at once.

#include <opencv2/core.hpp>

namespace halvik {

// Deflates the raster (8-bit, three channels in red-green-blue order) into a new image object
// of the document (an HPDF_Doc) and returns it (an HPDF_Image), or null on a libharu failure.
void* load_deflated_rgb_image(void* doc, const cv::Mat& rgb);

}  // namespace halvik
