// Tables of the 10 m faces and the small air-rifle faces. Pixel radii are the ones drawn; the
// nominal diameters stand beside them so each table reads against the face's drawing.

#include "faces/air_faces.h"

namespace halvik {
namespace {

using namespace face;
using palette::black;
using palette::light_grey;
using palette::white;

// Ring 4 has no entry of its own because the disk's edge is that ring: 30.5 lies one step of 5
// from both 35.5 and 25.5. Drawn radii are 2.5 px under the nominal ones, as in 45.5 / 2 * 30 =
// 682.5 against 680. In counting_down the arguments are the first k, its number, the last number
// and the lowest white one. The slope 0.4 is 1 / 2.5.
FaceTable air_rifle_table() {
    return {
        .name = "air_rifle_target",
        .scale = 30,
        .elements =
            {
                Disk{"black aiming area (rings 4 to 10)", 30.5, 455, black},
                Ring{"ring 1", 45.5, 680, black},
                Ring{"ring 2", 40.5, 605, black},
                Ring{"ring 3", 35.5, 530, black},
                Ring{"ring 5", 25.5, 380, white},
                Ring{"ring 6", 20.5, 305, white},
                Ring{"ring 7", 15.5, 230, white},
                Ring{"ring 8", 10.5, 155, white},
                Ring{"ring 9", 5.5, 80, white},
                Disk{"ten dot", 0.5, 5, white},
            },
        // k = 1..8 carries 9 - k; "8" to "4" white, "3" to "1" black.
        .numbers = {FourArmNumbers{38, 75, counting_down(1, 8, 1, 4)}},
        .overlays = {},
        // Ten radius 2.5 mm (ten dot 0.25 + half of 4.5) equals the ring width: one slope.
        .scoring = {OneSlope{0.4}, 1.0, InnerByRadius{2.0}},
    };
}

// The disk's edge serves as ring 7, midway between 75.5 and 43.5, which is why lowest_white is 7:
// numbers from there inward stand on black. The slope 0.125 is 1 / 8, the reciprocal of the ring
// width, so a change to the ring spacing has to change it too.
FaceTable air_pistol_table() {
    return {
        .name = "air_pistol_target",
        .scale = 10,
        .elements =
            {
                Disk{"black area (rings 7 to 10)", 59.5, 295, black},
                Ring{"ring 1", 155.5, 775, black},
                Ring{"ring 2", 139.5, 695, black},
                Ring{"ring 3", 123.5, 615, black},
                Ring{"ring 4", 107.5, 535, black},
                Ring{"ring 5", 91.5, 455, black},
                Ring{"ring 6", 75.5, 375, black},
                Ring{"ring 8", 43.5, 215, light_grey},
                Ring{"ring 9", 27.5, 135, light_grey},
                Ring{"ring 10", 11.5, 55, light_grey},
                Ring{"inner ten", 5.0, 23, light_grey},
            },
        .numbers = {FixedListNumbers{.lowest_white = 7}},
        .overlays = {},
        // Ten radius 5.75 + 2.25 = ring width 8; inner ten 2.5 + 2.25.
        .scoring = {OneSlope{0.125}, 1.0, InnerByRadius{4.75}},
    };
}

// The disk is as large as the air rifle's, but its edge is ring 5 here, since the 5.5 mm ring
// counts as the 10 instead of the 9. That makes the ten radius 5, twice the ring width of 2.5, so
// one slope cannot serve both: 0.2 is 1 / 5 and 0.4 is 1 / 2.5.
FaceTable moving_target_10m_table() {
    return {
        .name = "moving_target_10m",
        .scale = 30,
        .elements =
            {
                Disk{"black area (rings 5 to 10)", 30.5, 455, black},
                Ring{"ring 1", 50.5, 755, black},
                Ring{"ring 2", 45.5, 680, black},
                Ring{"ring 3", 40.5, 605, black},
                Ring{"ring 4", 35.5, 530, black},
                Ring{"ring 6", 25.5, 380, white},
                Ring{"ring 7", 20.5, 305, white},
                Ring{"ring 8", 15.5, 230, white},
                Ring{"ring 9", 10.5, 155, white},
                Ring{"ring 10", 5.5, 80, white},
                Disk{"inner-ten dot", 0.5, 5, white},
            },
        // k = 1..9 carries 10 - k; "9" to "5" white.
        .numbers = {FourArmNumbers{38, 75, counting_down(1, 9, 1, 5)}},
        .overlays = {},
        // Ten radius 2.75 + 2.25, ring width 2.5.
        .scoring = {TwoSlope{5, 0.2, 0.4}, 1.0, InnerByScore{10.5}},
    };
}

// The black reaches out to ring 3, the lowest on this face, so the numbers run from 9 down to 3
// and the lowest white number of 0 leaves none of them black. The 45 equals the pixel step between
// rings, 313 - 268. Both slopes are shortened reciprocals, 1 / 3.75 and 1 / 1.5.
FaceTable ilmaluodikko_table() {
    return {
        .name = "ilmaluodikko_target",
        .scale = 30,
        .elements =
            {
                Disk{"black area (rings 3 to 10)", 24.0, 358, black},
                Ring{"ring 4", 21.0, 313, white},
                Ring{"ring 5", 18.0, 268, white},
                Ring{"ring 6", 15.0, 223, white},
                Ring{"ring 7", 12.0, 178, white},
                Ring{"ring 8", 9.0, 133, white},
                Ring{"ring 9", 6.0, 88, white},
                Ring{"ring 10", 3.0, 43, white},
                Ring{"centre ring", 0.5, 5, white},
            },
        // k = 0..6 carries 9 - k, all white.
        .numbers = {FourArmNumbers{62, 45, counting_down(0, 9, 3, 0)}},
        .overlays = {},
        // Ten radius 1.5 + 2.25, ring width 1.5; the outermost ring is the 3.
        .scoring = {TwoSlope{3.75, 0.266666, 0.6666}, 3.0, InnerByScore{10.4}},
    };
}

// Ring 4 repeats the disk's edge with the same diameter, radius and colour. Diameters are rounded
// to 0.1 mm, so their steps alternate between about 8.3 and 8.4 around twice the width of 4.17.
// The slopes are 1 / 5.35 inside the ten and 1 / 4.17 beyond it, and must follow if either length
// changes.
FaceTable slovak_junior_table() {
    return {
        .name = "slovak_junior",
        .scale = 20,
        .elements =
            {
                Disk{"black area (rings 4 to 10)", 56.2, 560, black},
                Ring{"ring 1", 81.3, 811, black},
                Ring{"ring 2", 72.9, 727, black},
                Ring{"ring 3", 64.6, 644, black},
                Ring{"ring 4", 56.2, 560, black},
                Ring{"ring 5", 47.9, 477, white},
                Ring{"ring 6", 39.6, 394, white},
                Ring{"ring 7", 31.2, 310, white},
                Ring{"ring 8", 22.9, 227, white},
                Ring{"ring 9", 14.5, 143, white},
                Ring{"ring 10", 6.2, 60, white},
            },
        // k = 1..9 carries 10 - k; "9" to "4" white.
        .numbers = {FourArmNumbers{10, 84, counting_down(1, 9, 1, 4)}},
        .overlays = {},
        // Ten radius 3.1 + 2.25, ring width 4.17.
        .scoring = {TwoSlope{5.35, 0.1869158879, 0.2398081535}, 1.0, InnerByScore{10.8}},
    };
}

}  // namespace

// Each constructor builds its table afresh and passes it to TableFace; the classes add no state of
// their own. A further face needs a table function above, a class in the header and a constructor
// here to join them.
air_rifle_target::air_rifle_target() : TableFace(air_rifle_table()) {}
air_pistol_target::air_pistol_target() : TableFace(air_pistol_table()) {}
moving_target_10m::moving_target_10m() : TableFace(moving_target_10m_table()) {}
ilmaluodikko_target::ilmaluodikko_target() : TableFace(ilmaluodikko_table()) {}
slovak_junior::slovak_junior() : TableFace(slovak_junior_table()) {}

}  // namespace halvik
