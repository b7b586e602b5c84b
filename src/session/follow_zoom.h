#pragma once
// The follow zoom of the shooting window: the square of the face that keeps every shot of the
// current string in view, with a margin, around the group's centre.

#include <array>
#include <optional>

#include "faces/draw_functions.h"

namespace halvik {

// A square of the face in millimetres.
struct FaceSquare {
    std::array<double, 2> centre{0, 0};
    double half_side = 0;
};

// Around the group's mean point, wide enough that every mark (a disk of the calibre) keeps at
// least one calibre, and a quarter of the group's reach, free before the edge; never narrower
// than six calibres, so that a single shot does not fill the face. None without a shot.
std::optional<FaceSquare> follow_square(const ShotList& shots, double calibre);

}  // namespace halvik
