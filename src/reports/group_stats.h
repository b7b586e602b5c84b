#pragma once
// Group statistics shared by the ammunition test report and the calibration report.

#include <opencv2/core.hpp>
#include <vector>

#include "faces/draw_functions.h"

namespace halvik {

// Moves the positions so that their mean is at the origin and returns them.
ShotList& center_shots(ShotList& positions);

// The distance of each position from the mean of all positions.
std::vector<double> calc_dists(const ShotList& positions);

// Edge-to-edge group size in mm: from the position farthest from the origin (the first one on a
// tie) to the position farthest from it, plus the calibre. The positions are centred on their
// mean by the caller. 0 for no positions.
double calc_group_size(const ShotList& positions, double calibre);

// True when every position is the same point (or there is none).
bool all_at_one_point(const ShotList& positions);

double mean_of(const std::vector<double>& values);
// Standard deviation in population form (dividing by the number of values).
double population_deviation(const std::vector<double>& values);
// Half-width of the 95 % confidence interval of a mean: 1.96 * deviation / sqrt(count).
double confidence_half_width(double deviation, std::size_t count);

// The central part of a picture enlarged by `zoom`: the square from
// round(w/2 - w/(2 zoom)) to round(w/2 + w/(2 zoom)) in both directions, w being the width of
// the bounding box of the non-black pixels, scaled to 680 x 680 pixels.
cv::Mat zoom_image(const cv::Mat& picture, double zoom);

}  // namespace halvik
