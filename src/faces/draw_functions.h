#pragma once
// Shot marks on a face raster: bullet holes at true size (a disk whose diameter is the calibre)
// at the shot's position, and the shot lists they come from.

#include <array>
#include <opencv2/core.hpp>
#include <vector>

namespace halvik {

// Rows (x, y) in mm from the face centre, x right, y up; row 0 is the newest shot.
using ShotList = std::vector<std::array<double, 2>>;

// Mark radius in pixels: scale * calibre / 2 to the nearest integer, halves to even.
int mark_radius(double scale, double calibre);
// Mark centre (column, row): 850 + x*scale and 850 - y*scale to the nearest integer, halves to
// even.
cv::Point mark_centre(const std::array<double, 2>& shot, double scale);

// Paints every shot into `raster` and returns it: older shots green (second-newest first, oldest
// last), the newest red on top. With `numbers` set, each shot's target number is written in
// white 10 px left of and 10 px below its centre. `target_numbers` is oldest first, entry i
// belonging to the i-th oldest shot; when it is shorter than the shot list, the newest shots
// that have no entry get no number. An empty shot list leaves the raster as it was.
cv::Mat& draw_shots(const ShotList& shots, cv::Mat& raster, double scale, double calibre,
                    const std::vector<int>& target_numbers, bool numbers);

// Paints every shot as a green disk (rows 1 to last, then row 0) and returns the raster.
cv::Mat& draw_meas_shots(const ShotList& shots, cv::Mat& raster, double scale, double calibre);

// A new 150 x 150 raster: its upper-left half black, the lower-right half background grey.
cv::Mat draw_sighter();

// A new list: `shot` as row 0, then the rows of `shots` in their order.
ShotList add_shot(const ShotList& shots, const std::array<double, 2>& shot);

}  // namespace halvik
