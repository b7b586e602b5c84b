#pragma once
// Circles of the faces that size their drawing from `scale` (pistol, 50 m running target, moose
// and test faces).

#include <string>
#include <utility>

#include "faces/face_table.h"

namespace halvik::face {

// The pixel radius of a circle of `diameter_tenths` tenths of a millimetre: the integer part of
// D*scale/2 - 2, with the product formed as scale/10 times the tenths. In floating point a few
// radii land one pixel inside the exact value (260 mm at 3.5 px/mm gives 452, not 453); these
// faces have always been drawn with those radii, so the arithmetic is kept as it is.
inline int scaled_radius_px(double scale, int diameter_tenths) {
    return static_cast<int>(scale / 10.0 * diameter_tenths / 2.0 - 2.0);
}

inline Ring scaled_ring(std::string label, double scale, int diameter_tenths, Rgb colour) {
    return Ring{std::move(label), diameter_tenths / 10.0, scaled_radius_px(scale, diameter_tenths),
                colour, 4};
}

inline Disk scaled_disk(std::string label, double scale, int diameter_tenths, Rgb colour) {
    return Disk{std::move(label), diameter_tenths / 10.0, scaled_radius_px(scale, diameter_tenths),
                colour};
}

// The arm step of numbers counted from the edge: the integer part of the ring width in pixels.
inline int scaled_step_px(double scale, double ring_width_mm) {
    return static_cast<int>(ring_width_mm * scale);
}

}  // namespace halvik::face
