// Tables of the national faces. Pixel radii are the ones drawn; the nominal diameters stand
// beside them so each table reads against the face's drawing. Every face keeps no score below
// the value of its outermost ring.

#include "faces/national_faces.h"

namespace halvik {
namespace {

using namespace face;
using palette::black;
using palette::light_grey;
using palette::white;

// Rings 1 to 5 lie outside the black, so they come first; the numbers, drawn last, cross the
// lines where they meet them.
FaceTable dan_m96_table() {
    return {
        .name = "DAN_M96",
        .scale = 10,
        .elements =
            {
                Ring{"ring 1", 80.2, 399, black},
                Ring{"ring 2", 72.7, 361, black},
                Ring{"ring 3", 65.2, 324, black},
                Ring{"ring 4", 57.7, 286, black},
                Ring{"ring 5", 50.2, 249, black},
                Disk{"black area (rings 6 to 10)", 42.7, 211, black},
                Ring{"ring 7", 35.2, 174, light_grey},
                Ring{"ring 8", 27.7, 136, light_grey},
                Ring{"ring 9", 20.2, 99, light_grey},
                Ring{"ring 10", 12.7, 61, light_grey},
                Ring{"inner ring", 7.5, 35, light_grey},
            },
        // k = 0..8 carries 9 - k; "9" to "6" white, "5" to "1" black.
        .numbers = {FourArmNumbers{72, 38, counting_down(0, 9, 1, 6)}},
        .overlays = {},
        // Ten radius 6.35 + 2.25, ring width 3.75.
        .scoring = {TwoSlope{8.62, 0.11600928, 0.266666}, 1.0, InnerByScore{10.3}},
    };
}

FaceTable dan_m84_table() {
    return {
        .name = "DAN_M84",
        .scale = 10,
        .elements =
            {
                Disk{"black area", 41.0, 203, black},
                Ring{"ring 6", 86.0, 428, black},
                Ring{"ring 7", 66.0, 328, black},
                Ring{"ring 8", 46.0, 228, black},
                Ring{"ring 9", 26.0, 128, light_grey},
                Ring{"ring 10", 13.0, 63, light_grey},
                Ring{"inner ring", 9.0, 43, light_grey},
            },
        // Left arm only: "9", "8" white, "7", "6" black.
        .numbers = {FourArmNumbers{85, 95, counting_down(0, 9, 6, 8), arm_left}},
        .overlays = {},
        // Rings of changing width: ten radius 6.5 + 2.8, then 6.5 mm and 10 mm per point.
        .scoring = {SegmentRule{{
                        {9.3, 11, 0.10752689, 0},
                        {15.8, 10, 0.15384615, 9.3},
                        {std::nullopt, 9, 0.1, 15.8},
                    }},
                    6.0, InnerByScore{10.2}},
    };
}

FaceTable nsra_25_yard_table() {
    return {
        .name = "NSRA_25_yard",
        .scale = 20,
        .elements =
            {
                Disk{"black area", 51.4, 512, black},
                Ring{"ring 1", 78.8, 786, black},
                Ring{"ring 2", 71.4, 712, black},
                Ring{"ring 3", 64.1, 639, black},
                Ring{"ring 4", 56.8, 566, black},
                Ring{"ring 5", 49.5, 493, white},
                Ring{"ring 6", 42.2, 420, white},
                Ring{"ring 7", 34.9, 347, white},
                Ring{"ring 8", 27.6, 274, white},
                Ring{"ring 9", 20.2, 200, white},
                Ring{"ring 10", 12.9, 127, white},
                Disk{"centre dot", 1.0, 8, white},
            },
        // Even numbers only.
        .numbers = {FourArmNumbers{159,
                                   73,
                                   {
                                       {1, "8", white},
                                       {3, "6", white},
                                       {5, "4", black},
                                       {7, "2", black},
                                   }}},
        .overlays = {},
        // One point per 3.66 mm from the centre; these constants put every score boundary half a
        // calibre inside the drawn ring line, and are kept as the face has always scored.
        .scoring = {OneSlope{0.273224044}, 1.0, NoInner{}},
    };
}

FaceTable nsra_50_yard_table() {
    return {
        .name = "NSRA_50_yard",
        .scale = 10,
        .elements =
            {
                Disk{"black area (the whole face)", 102.8, 512, black},
                Ring{"ring 4", 96.8, 482, white},
                Ring{"ring 5", 82.2, 409, white},
                Ring{"ring 6", 67.6, 336, white},
                Ring{"ring 7", 52.9, 262, white},
                Ring{"ring 8", 38.2, 189, white},
                Ring{"ring 9", 23.7, 116, white},
                Ring{"ring 10", 9.0, 43, white},
                Ring{"centre ring", 4.1, 18, white, 2},
            },
        .numbers = {FourArmNumbers{76,
                                   73,
                                   {
                                       {1, "8", white},
                                       {3, "6", white},
                                       {5, "4", white},
                                   }}},
        .overlays = {},
        // Ten radius 4.5 + 2.8 equals the ring width; inner ten within 0.4845 mm.
        .scoring = {OneSlope{0.1367053999}, 4.0, InnerByRadius{0.4845}},
    };
}

FaceTable nra_a_23_table() {
    return {
        .name = "NRA_A_23",
        .scale = 10,
        .elements =
            {
                Disk{"black area (rings 7 to 10)", 98.8, 492, black},
                Ring{"ring 5", 149.6, 746, black},
                Ring{"ring 6", 124.2, 619, black},
                Ring{"ring 7", 98.8, 492, light_grey},
                Ring{"ring 8", 73.4, 365, light_grey},
                Ring{"ring 9", 48.0, 238, light_grey},
                Ring{"ring 10", 22.6, 111, light_grey},
                Ring{"X ring", 10.0, 48, light_grey},
            },
        // Left half of row 860 only.
        .numbers = {OwnListNumbers{{
            {"X", 840, 860, white},
            {"10", 750, 860, white},
            {"9", 664, 860, white},
            {"8", 538, 860, white},
            {"7", 412, 860, white},
            {"6", 286, 860, black},
            {"5", 160, 860, black},
        }}},
        .overlays = {},
        // Ten radius 11.3 + 2.8, then 12.7 mm per point; an inner ten from 10.5.
        .scoring = {SegmentRule{{
                        {14.103, 11, 0.07091, 0},
                        {std::nullopt, 10, 0.0787402, 14.1},
                    }},
                    5.0, InnerByScore{10.45}},
    };
}

FaceTable nra_a_17_table() {
    return {
        .name = "NRA_A_17",
        .scale = 20,
        .elements =
            {
                Disk{"black area (rings 6 to 10)", 37.7, 375, black},
                Ring{"ring 5", 46.2, 460, black},
                Ring{"ring 6", 37.7, 375, white},
                Ring{"ring 7", 29.2, 290, white},
                Ring{"ring 8", 20.8, 206, white},
                Ring{"ring 9", 12.3, 121, white},
                Ring{"ring 10", 3.8, 36, white},
            },
        // Left arm only: "9" to "6" white, "5" black.
        .numbers = {FourArmNumbers{62, 88, counting_down(0, 9, 5, 6), arm_left}},
        .overlays = {},
        // Ten radius 1.9 + 2.8; every segment ends on a ring line plus half the calibre, and a
        // shot beyond ring 5 scores nothing.
        .scoring = {SegmentRule{{
                        {4.705, 11, 0.21253, 0},
                        {8.9341, 10, 0.236457, 4.705},
                        {13.1759, 9, 0.2357489, 8.9341},
                        {17.405, 8, 0.236457, 13.1759},
                        {21.6341, 7, 0.236457, 17.405},
                        {25.8759, 6, 0.235749, 21.6341},
                    }},
                    5.0, NoInner{}},
    };
}

FaceTable nra_b_2_table() {
    return {
        .name = "NRA_B_2",
        .scale = 10,
        .elements =
            {
                Disk{"black area (rings 7 to 10)", 78.0, 388, black},
                Ring{"ring 4", 186.2, 929, black},
                Ring{"ring 5", 141.2, 704, black},
                Ring{"ring 6", 105.6, 526, black},
                Ring{"ring 7", 78.0, 388, light_grey},
                Ring{"ring 8", 56.6, 281, light_grey},
                Ring{"ring 9", 39.0, 193, light_grey},
                Ring{"ring 10", 22.8, 112, light_grey},
            },
        // Left half of row 860 only.
        .numbers = {OwnListNumbers{{
            {"10", 820, 860, white},
            {"9", 687, 860, white},
            {"8", 599, 860, white},
            {"7", 513, 860, white},
            {"6", 384, 860, black},
            {"5", 216, 860, black},
            {"4", 22, 860, black},
        }}},
        .overlays = {},
        // Ten radius 11.4 + 2.8; each segment ends on a ring line plus half the calibre, and a
        // shot beyond ring 4 scores nothing.
        .scoring = {SegmentRule{{
                        {14.23, 11, 0.07027, 0},
                        {22.358, 10, 0.123, 14.23},
                        {31.121, 9, 0.114116, 22.358},
                        {41.789, 8, 0.09374, 31.121},
                        {55.632, 7, 0.072238, 41.789},
                        {73.412, 6, 0.056243, 55.632},
                        {95.891, 5, 0.044486, 73.412},
                    }},
                    4.0, NoInner{}},
    };
}

}  // namespace

DAN_M96::DAN_M96() : TableFace(dan_m96_table()) {}
DAN_M84::DAN_M84() : TableFace(dan_m84_table()) {}
NSRA_25_yard::NSRA_25_yard() : TableFace(nsra_25_yard_table()) {}
NSRA_50_yard::NSRA_50_yard() : TableFace(nsra_50_yard_table()) {}
NRA_A_23::NRA_A_23() : TableFace(nra_a_23_table()) {}
NRA_A_17::NRA_A_17() : TableFace(nra_a_17_table()) {}
NRA_B_2::NRA_B_2() : TableFace(nra_b_2_table()) {}

}  // namespace halvik
