// Tables of the 50 m small-bore faces.

#include "faces/smallbore_faces.h"

namespace halvik {
namespace {

using namespace face;
using palette::black;
using palette::light_grey;
using palette::white;

FaceTable smallbore_rifle_table() {
    return {
        .name = "smallbore_rifle_target",
        .scale = 10,
        .elements =
            {
                Disk{"black area", 112.4, 560, black},
                Ring{"ring 1", 154.4, 770, black},
                Ring{"ring 2", 138.4, 690, black},
                Ring{"ring 3", 122.4, 610, black},
                Ring{"ring 4", 106.4, 530, light_grey},
                Ring{"ring 5", 90.4, 450, light_grey},
                Ring{"ring 6", 74.4, 370, light_grey},
                Ring{"ring 7", 58.4, 290, light_grey},
                Ring{"ring 8", 42.4, 210, light_grey},
                Ring{"ring 9", 26.4, 130, light_grey},
                Ring{"ring 10", 10.4, 50, light_grey},
                Ring{"inner ten", 5.0, 23, light_grey},
            },
        // "8" to "4" white, "3" to "1" black.
        .numbers = {FixedListNumbers{.lowest_white = 4}},
        .overlays = {},
        // Ten radius 5.2 + 2.8 = ring width 8; inner ten 2.5 + 2.8.
        .scoring = {OneSlope{0.125}, 1.0, InnerByRadius{5.3}},
    };
}

FaceTable biathlon_table() {
    FaceTable table = smallbore_rifle_table();
    table.name = "biathlon_target";
    // Drawn only, over the numbers; biathlon shots are scored by the rings.
    table.overlays = {
        Ring{"small hit zone", 45.0, 223, palette::red, 6},
        Ring{"large hit zone", 115.0, 573, palette::red, 6},
    };
    table.scoring = {OneSlope{0.125}, 1.0, InnerByScore{10.3}};
    return table;
}

FaceTable bench_rest_table() {
    return {
        .name = "bench_rest_50m",
        .scale = 30,
        .elements =
            {
                // The two disks leave a black ring from 25.4 to 38.1 mm.
                Disk{"black disk", 38.1, 569, black},
                Disk{"clearing disk", 25.4, 379, palette::background},
                Ring{"ring 5", 38.1, 569, white},
                Ring{"ring 6", 31.8, 475, white},
                Ring{"ring 7", 25.4, 379, black},
                Ring{"ring 8", 19.1, 284, black},
                Ring{"ring 9", 12.7, 188, black},
                Ring{"ring 10", 6.4, 94, black},
                Ring{"centre ring", 0.8, 10, black},
            },
        // Left arm only: black on the light centre, white on the black ring.
        .numbers = {FourArmNumbers{38,
                                   96,
                                   {{0, "10", black},
                                    {1, "9", black},
                                    {2, "8", black},
                                    {3, "7", black},
                                    {4, "6", white},
                                    {5, "5", white}},
                                   arm_left}},
        .overlays = {},
        // Ten radius 3.175 + 2.8, ring width 3.175; the outermost ring is the 5.
        .scoring = {TwoSlope{5.975, 0.1673640167, 0.3149606299}, 5.0, NoInner{}},
    };
}

}  // namespace

smallbore_rifle_target::smallbore_rifle_target() : TableFace(smallbore_rifle_table()) {}
biathlon_target::biathlon_target() : TableFace(biathlon_table()) {}
bench_rest_50m::bench_rest_50m() : TableFace(bench_rest_table()) {}

}  // namespace halvik
