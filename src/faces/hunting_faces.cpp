// Tables of the hunting rifle faces. Pixel radii are the ones drawn; the nominal diameters stand
// beside them at 50 m (the 100 m face's rings are twice as large at half the scale).

#include "faces/hunting_faces.h"

#include <string>
#include <utility>

namespace halvik {
namespace {

using namespace face;
using palette::black;
using palette::white;

FaceTable hunting_table(std::string name, double scale, Scoring scoring) {
    return {
        .name = std::move(name),
        .scale = scale,
        .elements =
            {
                Disk{"black area (ring 4)", 105, 313, black},
                Ring{"ring 5", 90, 268, white},
                Ring{"ring 6", 75, 223, white},
                Ring{"ring 7", 60, 178, white},
                Ring{"ring 8", 45, 133, white},
                Ring{"ring 9", 30, 88, white},
                Ring{"ring 10", 15, 43, white},
            },
        // k = 0..5 carries 9 - k, all white.
        .numbers = {FourArmNumbers{62, 45, counting_down(0, 9, 4, 4)}},
        .overlays = {},
        .scoring = std::move(scoring),
    };
}

}  // namespace

// Ten radius 7.5 + 2.8, ring width 7.5 mm; nothing kept below ring 4.
hunting_rifle_50m::hunting_rifle_50m()
    : TableFace(hunting_table("hunting_rifle_50m", 6.0,
                              {TwoSlope{10.3, 0.09708737864, 0.1333334}, 4.0, NoInner{}})) {}

// Scored for 8 mm: ten radius 15 + 4, ring width 15 mm.
hunting_rifle_100m::hunting_rifle_100m()
    : TableFace(hunting_table("hunting_rifle_100m", 3.0,
                              {TwoSlope{19.0, 0.05263157895, 0.0666666667}, 4.0, NoInner{}})) {}

}  // namespace halvik
