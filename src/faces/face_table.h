#pragma once
// The table that a target face is: its scale, the elements drawn in order, the ring numbers with
// the rule that places them, the elements drawn over the numbers, and the scoring rule.
//
// A face file writes one FaceTable per face, with every constant exactly as the face's tables give
// it (pixel radii as drawn, slopes as decimal numbers), and hands it to TableFace
// (face_engine.h). One drawing engine and one scoring engine serve every face.

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace halvik::face {

// A colour triple in red-green-blue order, used unchanged by the drawing primitives.
struct Rgb {
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;
    friend bool operator==(const Rgb&, const Rgb&) = default;
};

namespace palette {
inline constexpr Rgb background{230, 230, 230};
inline constexpr Rgb black{0, 0, 0};
inline constexpr Rgb white{255, 255, 255};
inline constexpr Rgb light_grey{240, 240, 240};
inline constexpr Rgb red{255, 0, 0};
inline constexpr Rgb green{0, 255, 0};
}  // namespace palette

// Raster geometry shared by every face.
inline constexpr int raster_size = 1700;
inline constexpr int centre_px = 850;

// ---- Drawing elements (all circles centred on the face centre) -------------------------------

// A filled disk. `diameter_mm` is the nominal size, kept so a table reads against the face's
// description; `radius_px` is what is drawn.
struct Disk {
    std::string label;
    double diameter_mm = 0;
    int radius_px = 0;
    Rgb colour;
};

// A ring line of the given thickness on `radius_px` (4 px for ring lines, so that the outer
// edge of the line lies on the nominal circle).
struct Ring {
    std::string label;
    double diameter_mm = 0;
    int radius_px = 0;
    Rgb colour;
    int thickness = 4;
};

// A straight line between two pixel positions (column, row), e.g. an aiming bar; the part
// beyond the raster is clipped.
struct Line {
    std::string label;
    int from_col = 0;
    int from_row = 0;
    int to_col = 0;
    int to_row = 0;
    Rgb colour;
    int thickness = 1;
};

// A filled convex polygon, corners as (column, row).
struct Polygon {
    std::string label;
    std::vector<std::pair<int, int>> corners;
    Rgb colour;
};

using Element = std::variant<Disk, Ring, Line, Polygon>;

// ---- Ring numbers ---------------------------------------------------------------------------
// Every position is the bottom-left corner of the text. Numbers are drawn in
// FONT_HERSHEY_SIMPLEX, scale 1.0, thickness 2, anti-aliased.

enum Arm : unsigned { arm_right = 1, arm_left = 2, arm_up = 4, arm_down = 8 };
inline constexpr unsigned all_arms = arm_right | arm_left | arm_up | arm_down;

// One number of an arm rule: its text, its colour and its step count k (k = 0 nearest the arm's
// first position, each further k one arm step along the arm).
struct SteppedNumber {
    int k = 0;
    std::string text;
    Rgb colour;
};

// Four-arm numbering with arm offset h and arm step s (pixels):
//   right (845 + h + k*s, 860), left (835 - h - k*s, 860),
//   up (841, 857 - h - k*s), down (841, 865 + h + k*s).
// `arms` selects the arms used (a face may use only the left arm).
struct FourArmNumbers {
    int arm_offset = 0;
    int arm_step = 0;
    std::vector<SteppedNumber> numbers;
    unsigned arms = all_arms;
};

// The fixed list of the 8 mm ring faces: "8" down to "1", 80 px apart, "8" at
// left (665, 860), right (1015, 860), up (838, 690), down (838, 1036), each lower number one
// step outward. Numbers from "8" down to `lowest_white` are white, the rest black.
struct FixedListNumbers {
    int lowest_white = 9;
};

// Numbers counted from the outer edge inward: on each arm `first_number` stands nearest the
// edge, each higher number up to `last_number` one arm step further in. Left and right arms lie
// on row 860, up and down arms in column 845. An arm whose first position is absent is unused.
// Numbers at or above `lowest_white` are white, the others black.
struct FromEdgeNumbers {
    int first_number = 1;
    int last_number = 9;
    int arm_step = 0;
    std::optional<int> left_first_col;
    std::optional<int> right_first_col;
    std::optional<int> up_first_row;
    std::optional<int> down_first_row;
    int lowest_white = 10;
};

// A face's own list of numbers at explicit positions.
struct PlacedNumber {
    std::string text;
    int col = 0;
    int row = 0;
    Rgb colour;
};
struct OwnListNumbers {
    std::vector<PlacedNumber> numbers;
};

using NumberRule = std::variant<FourArmNumbers, FixedListNumbers, FromEdgeNumbers, OwnListNumbers>;

// The stepped numbers k = k_first, k_first + 1, ... carrying first_number, first_number - 1, ...
// down to last_number; numbers at or above lowest_white are white, the others black. The common
// "step count k carries N - k" layouts.
std::vector<SteppedNumber> counting_down(int k_first, int first_number, int last_number,
                                         int lowest_white);

// ---- Scoring --------------------------------------------------------------------------------
// Pipeline for every face: r = distance from the centre (mm); raw = rule(r); score = raw
// truncated toward zero to tenths; below `lowest_kept` -> 0; above 10.9 -> 10.9; then inner.

inline constexpr double max_score = 10.9;

// raw = 11 - a*r
struct OneSlope {
    double a = 0;
};

// raw = 11 - a*r while r <= ten_radius, else 10 - (r - ten_radius)*b
struct TwoSlope {
    double ten_radius = 0;
    double a = 0;
    double b = 0;
};

// raw = base - slope*(r - start) for the first segment whose upper radius is at least r; a
// segment without upper radius takes every r. When the last segment has an upper radius, raw is
// 0 beyond it.
struct Segment {
    std::optional<double> upper_mm;
    double base = 0;
    double slope = 0;
    double start_mm = 0;
};
struct SegmentRule {
    std::vector<Segment> segments;
};

using ScoreRule = std::variant<OneSlope, TwoSlope, SegmentRule>;

// Inner-ten rules.
struct InnerByRadius {
    double limit_mm = 0;  // inner when r <= limit_mm
};
struct InnerByScore {
    double limit_points = 0;  // inner when the final score >= limit_points
};
struct NoInner {};

using InnerRule = std::variant<InnerByRadius, InnerByScore, NoInner>;

struct Scoring {
    ScoreRule rule;
    // Scores below this become 0; absent on faces that keep every score, even negative ones.
    std::optional<double> lowest_kept;
    InnerRule inner;
};

// ---- The face table -------------------------------------------------------------------------

struct FaceTable {
    std::string name;                 // the class name, e.g. "air_rifle_target"
    double scale = 0;                 // pixels per millimetre
    std::vector<Element> elements;    // drawn first, in order, over the background
    std::vector<NumberRule> numbers;  // drawn after all elements
    std::vector<Element> overlays;    // drawn after the numbers (e.g. hit zones)
    Scoring scoring;
};

}  // namespace halvik::face
