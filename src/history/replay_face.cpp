/*
 * Rebuilds the picture of a kept session after its first k steps. replay_steps drops the sighters,
 * and replay_face finds the discipline's face and draws the located shots on a copy of its target
 * image.
 */
#include "history/replay_face.h"

#include <algorithm>

#include "faces/draw_functions.h"
#include "faces/target_face.h"
#include "session/discipline_catalogue.h"

namespace halvik {

std::vector<HistoryShot> replay_steps(const std::vector<HistoryShot>& shots) {
    std::vector<HistoryShot> steps;
    std::copy_if(shots.begin(), shots.end(), std::back_inserter(steps),
                 [](const HistoryShot& shot) { return shot.kind != "sighter"; });
    return steps;
}

cv::Mat replay_face(const std::string& discipline, const std::vector<HistoryShot>& steps,
                    std::size_t k) {
    const DisciplineEntry* entry = find_discipline(discipline);
    const auto face = entry ? make_face(entry->face_class) : nullptr;
    if (!face) throw HistoryError("no face for the discipline " + discipline);
    ShotList shots;  // newest first, as the drawing takes them
    for (std::size_t i = 0; i < std::min(k, steps.size()); ++i) {
        // A miss uses up its step without a mark: if step 3 is a miss, k = 3 draws the same holes
        // as k = 2.
        if (steps[i].x && steps[i].y) shots = add_shot(shots, {*steps[i].x, *steps[i].y});
    }
    // Copying a cv::Mat shares its pixels, so without clone the holes would be drawn into the
    // face's own image.
    cv::Mat raster = face->target.clone();
    draw_shots(shots, raster, face->scale, entry->caliber, {}, false);
    return raster;
}

}  // namespace halvik
