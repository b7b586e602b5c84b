#pragma once
// The shots report: the shots at true size (through the printer calibration) with a table of
// their scores, coordinates, distances and, where known, the radius of their 95 % region, five
// shots to a page.

#include <filesystem>
#include <string>
#include <vector>

#include "core/views.h"
#include "faces/draw_functions.h"
#include "reports/file_opener.h"

namespace halvik {

// Writes the shots report and opens it; returns whether it was written. `shot_values` are the
// decimal scores oldest first, `shots` the positions newest first; row k of the table pairs the
// k-th oldest position with the k-th decimal score. `covariances` pair with `shots` row for row
// (newest first); a shot without one shows "-" in the column "95 %". `line_scores` hold, in
// firing order like `shot_values`, the other possible score of each line shot ("" for others),
// shown in the column "line". Both columns appear when some covariance is known.
bool print_shots_report(const std::string& title, const std::vector<double>& shot_values,
                        const ShotList& shots, const std::filesystem::path& filename,
                        double X_scale, double Y_scale, double caliber, FileOpener& opener,
                        const std::vector<CovarianceRow>& covariances = {},
                        const std::vector<std::string>& line_scores = {});

// The reduction factor of a group whose bounding box has this diagonal, for a frame of `frame`
// mm: the whole part of diagonal/frame above the frame size, else 1.
int reduction_factor(double diagonal, double frame);
// The diagonal of the bounding box of the positions.
double bounding_diagonal(const ShotList& positions);

}  // namespace halvik
