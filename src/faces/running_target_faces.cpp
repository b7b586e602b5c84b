/*
 * Builds the tables of two ring faces and hands each to the TableFace base when a face object is
 * constructed. One scale constant goes to both builders, which derive every circle radius and the
 * step between ring numbers from it. The starting columns and rows of the numbers are fixed pixel
 * positions, so a change of scale moves the rings but not those starts.
 */
#include "faces/running_target_faces.h"

#include "faces/scaled_rings.h"

namespace halvik {
namespace {

using namespace face;

// Pixels per millimetre, shared by both faces; it sizes the circles and is also stored in the
// table as the face's scale, so the two agree.
constexpr double running_target_scale = 3.5;

// Black area (rings 6 to 10) of 196 mm, rings 17 mm apart, inner ten of 30 mm.
FaceTable running_target_face(double scale) {
    // Radii follow from the diameters in tenths: ring 1 gives 0.35 * 3660 / 2 - 2 = 638.5, cut to
    // 638, and ring 2 gives 579. With the centre at column 850, their left edges are columns 212
    // and 271, and the first left number starts between them at 239. The arm step is 17 * 3.5 =
    // 59.5, cut to 59. In the scoring, a is 1 / 32.8 and b is 1 / 17, so both must change with the
    // radius and ring width.
    return FaceTable{
        .name = "moving_target_50m",
        .scale = scale,
        .elements =
            {
                scaled_disk("black area", scale, 1960, palette::black),
                scaled_ring("ring 1", scale, 3660, palette::black),
                scaled_ring("ring 2", scale, 3320, palette::black),
                scaled_ring("ring 3", scale, 2980, palette::black),
                scaled_ring("ring 4", scale, 2640, palette::black),
                scaled_ring("ring 5", scale, 2300, palette::black),
                scaled_ring("ring 6", scale, 1960, palette::black),
                scaled_ring("ring 7", scale, 1620, palette::light_grey),
                scaled_ring("ring 8", scale, 1280, palette::light_grey),
                scaled_ring("ring 9", scale, 940, palette::light_grey),
                scaled_ring("ring 10", scale, 600, palette::light_grey),
                scaled_ring("inner ten", scale, 300, palette::light_grey),
            },
        .numbers = {FromEdgeNumbers{.first_number = 1,
                                    .last_number = 9,
                                    .arm_step = scaled_step_px(scale, 17),
                                    .left_first_col = 239,
                                    .right_first_col = 1450,
                                    .up_first_row = 259,
                                    .down_first_row = 1460,
                                    .lowest_white = 6}},
        .overlays = {},
        // Ten radius 30 + 2.8, inner ten 15 + 2.8.
        .scoring = {TwoSlope{.ten_radius = 32.8, .a = 0.03048780488, .b = 0.05882352941}, 1.0,
                    InnerByRadius{.limit_mm = 17.8}},
    };
}

// Black area (rings 6 to 10) of 175 mm, rings 15 mm apart, no inner-ten ring.
FaceTable moose_face(double scale) {
    return FaceTable{
        .name = "moving_target_50m_moose",
        .scale = scale,
        .elements =
            {
                scaled_disk("black area", scale, 1750, palette::black),
                scaled_ring("ring 1", scale, 3250, palette::black),
                scaled_ring("ring 2", scale, 2950, palette::black),
                scaled_ring("ring 3", scale, 2650, palette::black),
                scaled_ring("ring 4", scale, 2350, palette::black),
                scaled_ring("ring 5", scale, 2050, palette::black),
                scaled_ring("ring 6", scale, 1750, palette::black),
                scaled_ring("ring 7", scale, 1450, palette::light_grey),
                scaled_ring("ring 8", scale, 1150, palette::light_grey),
                scaled_ring("ring 9", scale, 850, palette::light_grey),
                scaled_ring("ring 10", scale, 550, palette::light_grey),
            },
        .numbers = {FromEdgeNumbers{.first_number = 1,
                                    .last_number = 9,
                                    .arm_step = scaled_step_px(scale, 15),
                                    .left_first_col = 305,
                                    .right_first_col = 1372,
                                    .up_first_row = 327,
                                    .down_first_row = 1394,
                                    .lowest_white = 6}},
        .overlays = {},
        // Ten radius 27.5 + 2.8.
        .scoring = {TwoSlope{.ten_radius = 30.3, .a = 0.0330033, .b = 0.0666667}, 1.0, NoInner{}},
    };
}

}  // namespace

moving_target_50m::moving_target_50m() : TableFace(running_target_face(running_target_scale)) {}

moving_target_50m_moose::moving_target_50m_moose() : TableFace(moose_face(running_target_scale)) {}

}  // namespace halvik
