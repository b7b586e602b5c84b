#pragma once
// The group picture of the ammunition test report; the group figures themselves are the
// session's group statistics, which the shooting window shows live.

#include <opencv2/core.hpp>
#include <vector>

#include "faces/draw_functions.h"
#include "session/group_statistics.h"

namespace halvik {

// The central part of a picture enlarged by `zoom`: the square from
// round(w/2 - w/(2 zoom)) to round(w/2 + w/(2 zoom)) in both directions, w being the width of
// the bounding box of the non-black pixels, scaled to 680 x 680 pixels.
cv::Mat zoom_image(const cv::Mat& picture, double zoom);

}  // namespace halvik
