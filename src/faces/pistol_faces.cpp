#include "faces/pistol_faces.h"

#include <string>
#include <utility>

#include "faces/scaled_rings.h"

namespace halvik {
namespace {

using namespace face;

constexpr double pistol_scale = 3.5;

// 25 m precision / 50 m pistol face: black area (rings 7 to 10) of 200 mm, rings 25 mm apart.
FaceTable precision_face(std::string name, double scale, Scoring scoring) {
    return FaceTable{
        .name = std::move(name),
        .scale = scale,
        .elements =
            {
                scaled_disk("black area", scale, 2000, palette::black),
                scaled_ring("ring 1", scale, 5000, palette::black),
                scaled_ring("ring 2", scale, 4500, palette::black),
                scaled_ring("ring 3", scale, 4000, palette::black),
                scaled_ring("ring 4", scale, 3500, palette::black),
                scaled_ring("ring 5", scale, 3000, palette::black),
                scaled_ring("ring 6", scale, 2500, palette::black),
                scaled_ring("ring 7", scale, 2000, palette::light_grey),
                scaled_ring("ring 8", scale, 1500, palette::light_grey),
                scaled_ring("ring 9", scale, 1000, palette::light_grey),
                scaled_ring("ring 10", scale, 500, palette::light_grey),
                scaled_ring("inner ten", scale, 250, palette::light_grey),
            },
        .numbers = {FromEdgeNumbers{.first_number = 1,
                                    .last_number = 9,
                                    .arm_step = scaled_step_px(scale, 25),
                                    .left_first_col = 15,
                                    .right_first_col = 1665,
                                    .up_first_row = 35,
                                    .down_first_row = 1685,
                                    .lowest_white = 7}},
        .overlays = {},
        .scoring = std::move(scoring),
    };
}

// 25 m rapid-fire face: the whole face (rings 5 to 10) black, rings 40 mm apart, aiming bars.
FaceTable rapid_fire_face(std::string name, double scale, Scoring scoring) {
    return FaceTable{
        .name = std::move(name),
        .scale = scale,
        .elements =
            {
                scaled_disk("black area", scale, 5000, palette::black),
                scaled_ring("ring 5", scale, 5000, palette::light_grey),
                scaled_ring("ring 6", scale, 4200, palette::light_grey),
                scaled_ring("ring 7", scale, 3400, palette::light_grey),
                scaled_ring("ring 8", scale, 2600, palette::light_grey),
                scaled_ring("ring 9", scale, 1800, palette::light_grey),
                scaled_ring("ring 10", scale, 1000, palette::light_grey),
                scaled_ring("inner ten", scale, 500, palette::light_grey),
                Line{"left aiming bar", 0, 850, 437, 850, palette::light_grey, 15},
                Line{"right aiming bar", 1263, 850, 1700, 850, palette::light_grey, 15},
            },
        .numbers = {FromEdgeNumbers{.first_number = 5,
                                    .last_number = 9,
                                    .arm_step = scaled_step_px(scale, 40),
                                    .left_first_col = {},
                                    .right_first_col = {},
                                    .up_first_row = 65,
                                    .down_first_row = 1665,
                                    .lowest_white = 5}},
        .overlays = {},
        .scoring = std::move(scoring),
    };
}

// The test face: a black disk of 200 px radius (no 2-pixel reduction) and one ring line that
// shows only in the corners.
FaceTable test_face(double scale, Scoring scoring) {
    const int disk_radius = static_cast<int>(scale / 10.0 * 4000 / 2.0);
    return FaceTable{
        .name = "large_test_target",
        .scale = scale,
        .elements =
            {
                Disk{"black disk", 2.0 * disk_radius / scale, disk_radius, palette::black},
                scaled_ring("outer ring", scale, 24000, palette::black),
            },
        .numbers = {},
        .overlays = {},
        .scoring = std::move(scoring),
    };
}

// Ten radius = ten-ring radius + half the calibre: 25 + 2.8 (5.6 mm), 25 + 4.825 (9.65 mm).
Scoring precision_5_6mm() {
    return {TwoSlope{.ten_radius = 27.8, .a = 0.0359712, .b = 0.04}, 1.0,
            InnerByRadius{.limit_mm = 15.3}};
}

}  // namespace

smallbore_pistol_target_50m::smallbore_pistol_target_50m()
    : TableFace(precision_face("smallbore_pistol_target_50m", pistol_scale, precision_5_6mm())) {}

// Lowest kept score 1, as on the 5.6 mm face with the same rings: without it a shot outside
// ring 1 would score fractions and, farther out, negative points that the session adds up.
centerfire_pistol_target_25m::centerfire_pistol_target_25m()
    : TableFace(precision_face("centerfire_pistol_target_25m", pistol_scale,
                               {TwoSlope{.ten_radius = 29.825, .a = 0.0335289, .b = 0.04}, 1.0,
                                InnerByScore{.limit_points = 10.4}})) {}

rapid_fire_SP_target::rapid_fire_SP_target()
    : TableFace(rapid_fire_face("rapid_fire_SP_target", pistol_scale,
                                {TwoSlope{.ten_radius = 52.8, .a = 0.01893939, .b = 0.025}, 5.0,
                                 InnerByRadius{.limit_mm = 27.8}})) {}

rapid_fire_CFP_target::rapid_fire_CFP_target()
    : TableFace(rapid_fire_face("rapid_fire_CFP_target", pistol_scale,
                                {TwoSlope{.ten_radius = 54.825, .a = 0.0182398, .b = 0.025}, 5.0,
                                 InnerByScore{.limit_points = 10.5}})) {}

// The 5.6 mm precision constants on the test face's own drawing; lowest kept score 1 for the
// same reason as on the centre-fire face.
large_test_target::large_test_target()
    : TableFace(test_face(1.0, {TwoSlope{.ten_radius = 27.8, .a = 0.0359712, .b = 0.04}, 1.0,
                                InnerByScore{.limit_points = 10.5}})) {}

}  // namespace halvik
