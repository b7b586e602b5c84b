#pragma once
// A past session on its face, as the shooting window draws it: the counted shots 1..k as
// bullet holes at true size, the k-th red on top.

#include <opencv2/core.hpp>
#include <string>
#include <vector>

#include "history/history_records.h"

namespace halvik {

// The counted shots and misses of a session in firing order: the steps of its replay.
std::vector<HistoryShot> replay_steps(const std::vector<HistoryShot>& shots);

// The face of the session's discipline (RGB, 1700 x 1700) with steps 1..k drawn; a miss is a
// step without a mark. Throws HistoryError for a discipline the catalogue does not know.
cv::Mat replay_face(const std::string& discipline, const std::vector<HistoryShot>& steps,
                    std::size_t k);

}  // namespace halvik
