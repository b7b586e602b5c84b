/*
 * Turns a FaceTable into an RGB picture and scores positions by the same table. For the picture,
 * draw_face paints elements, numbers and overlays in that order, asking place_numbers to expand
 * each rule into texts with pixel positions. For a score, score_position reduces the position to a
 * radius, has raw_score apply the face's rule, then truncates, limits and judges the inner ten.
 * The two paths share nothing but the table: drawing works in pixels, scoring in millimetres.
 * TableFace owns the table and connects both paths to the TargetFace interface.
 */
#include "faces/face_engine.h"

#include <cmath>
#include <opencv2/imgproc.hpp>
#include <type_traits>
#include <utility>

namespace halvik {

namespace face {
namespace {

// Inherits the call operator of each lambda, so std::visit picks the one matching the alternative
// held. A variant alternative that no lambda accepts stops the build.
template <class... Ts>
struct overloaded : Ts... {
    using Ts::operator()...;
};
template <class... Ts>
overloaded(Ts...) -> overloaded<Ts...>;

// Channels keep red-green-blue order, so code passing the raster to OpenCV functions that expect
// BGR, such as imwrite, must convert it first.
cv::Scalar to_scalar(Rgb c) {
    return {double(c.r), double(c.g), double(c.b)};
}

const cv::Point centre{centre_px, centre_px};

void draw_element(cv::Mat& raster, const Element& element) {
    std::visit(overloaded{
                   [&](const Disk& d) {
                       cv::circle(raster, centre, d.radius_px, to_scalar(d.colour), cv::FILLED);
                   },
                   [&](const Ring& r) {
                       cv::circle(raster, centre, r.radius_px, to_scalar(r.colour), r.thickness);
                   },
                   [&](const Line& l) {
                       cv::line(raster, {l.from_col, l.from_row}, {l.to_col, l.to_row},
                                to_scalar(l.colour), l.thickness);
                   },
                   [&](const Polygon& p) {
                       std::vector<cv::Point> corners;
                       corners.reserve(p.corners.size());
                       for (const auto& [col, row] : p.corners) corners.emplace_back(col, row);
                       cv::fillConvexPoly(raster, corners, to_scalar(p.colour));
                   },
               },
               element);
}

Rgb number_colour(int number, int lowest_white) {
    return number >= lowest_white ? palette::white : palette::black;
}

std::vector<PlacedNumber> place_four_arm(const FourArmNumbers& rule) {
    std::vector<PlacedNumber> out;
    const int h = rule.arm_offset;
    const int s = rule.arm_step;
    for (const SteppedNumber& n : rule.numbers) {
        // With offset 62 and step 45, k = 0 gives d = 62 (right column 907, left 773) and k = 5
        // gives d = 287 (right column 1132, left 548).
        const int d = h + n.k * s;
        if (rule.arms & arm_right) out.push_back({n.text, 845 + d, 860, n.colour});
        if (rule.arms & arm_left) out.push_back({n.text, 835 - d, 860, n.colour});
        if (rule.arms & arm_up) out.push_back({n.text, 841, 857 - d, n.colour});
        if (rule.arms & arm_down) out.push_back({n.text, 841, 865 + d, n.colour});
    }
    return out;
}

std::vector<PlacedNumber> place_fixed_list(const FixedListNumbers& rule) {
    std::vector<PlacedNumber> out;
    for (int number = 8; number >= 1; --number) {
        // "8" has step 0 and "1" has step 560, which puts "1" at columns 105 and 1575 and at rows
        // 130 and 1596.
        const int step = (8 - number) * 80;
        const std::string text = std::to_string(number);
        const Rgb colour =
            number <= 8 && number >= rule.lowest_white ? palette::white : palette::black;
        out.push_back({text, 665 - step, 860, colour});
        out.push_back({text, 1015 + step, 860, colour});
        out.push_back({text, 838, 690 - step, colour});
        out.push_back({text, 838, 1036 + step, colour});
    }
    return out;
}

std::vector<PlacedNumber> place_from_edge(const FromEdgeNumbers& rule) {
    std::vector<PlacedNumber> out;
    for (int number = rule.first_number; number <= rule.last_number; ++number) {
        // The step grows toward the centre, so it is added on the left and up arms and subtracted
        // on the right and down arms.
        const int step = (number - rule.first_number) * rule.arm_step;
        const std::string text = std::to_string(number);
        const Rgb colour = number_colour(number, rule.lowest_white);
        if (rule.left_first_col) out.push_back({text, *rule.left_first_col + step, 860, colour});
        if (rule.right_first_col) out.push_back({text, *rule.right_first_col - step, 860, colour});
        if (rule.up_first_row) out.push_back({text, 845, *rule.up_first_row + step, colour});
        if (rule.down_first_row) out.push_back({text, 845, *rule.down_first_row - step, colour});
    }
    return out;
}

}  // namespace

// For example, (0, 9, 1, 6) yields k = 0 to 8 with "9" to "1", where "6" at k = 3 is the last
// white one. The list is empty when first_number is below last_number.
std::vector<SteppedNumber> counting_down(int k_first, int first_number, int last_number,
                                         int lowest_white) {
    std::vector<SteppedNumber> out;
    int k = k_first;
    for (int number = first_number; number >= last_number; --number, ++k) {
        out.push_back({k, std::to_string(number), number_colour(number, lowest_white)});
    }
    return out;
}

std::vector<PlacedNumber> place_numbers(const NumberRule& rule) {
    return std::visit(overloaded{
                          [](const FourArmNumbers& r) { return place_four_arm(r); },
                          [](const FixedListNumbers& r) { return place_fixed_list(r); },
                          [](const FromEdgeNumbers& r) { return place_from_edge(r); },
                          [](const OwnListNumbers& r) { return r.numbers; },
                      },
                      rule);
}

cv::Mat draw_face(const FaceTable& table) {
    cv::Mat raster(raster_size, raster_size, CV_8UC3, to_scalar(palette::background));
    // Later elements paint over earlier ones, so a disk must come before the rings that lie inside
    // it.
    for (const Element& e : table.elements) draw_element(raster, e);
    for (const NumberRule& rule : table.numbers) {
        for (const PlacedNumber& n : place_numbers(rule)) {
            cv::putText(raster, n.text, {n.col, n.row}, cv::FONT_HERSHEY_SIMPLEX, 1.0,
                        to_scalar(n.colour), 2, cv::LINE_AA);
        }
    }
    for (const Element& e : table.overlays) draw_element(raster, e);
    return raster;
}

double raw_score(const ScoreRule& rule, double r) {
    return std::visit(overloaded{
                          [r](const OneSlope& s) { return 11.0 - s.a * r; },
                          [r](const TwoSlope& s) {
                              // With ten radius 10.3 and b = 0.1333334, r = 15 gives 10 - 4.7 *
                              // 0.1333334, about 9.373. The radius itself still belongs to the
                              // first slope.
                              return r <= s.ten_radius ? 11.0 - s.a * r
                                                       : 10.0 - (r - s.ten_radius) * s.b;
                          },
                          [r](const SegmentRule& s) {
                              // The first match wins, so segments must be listed by rising upper
                              // radius, with an open-ended one last.
                              for (const Segment& seg : s.segments) {
                                  if (!seg.upper_mm || r <= *seg.upper_mm) {
                                      return seg.base - seg.slope * (r - seg.start_mm);
                                  }
                              }
                              return 0.0;  // beyond the last segment's upper radius
                          },
                      },
                      rule);
}

FaceScore score_position(const Scoring& scoring, double x, double y) {
    // Computed positions are always finite; anything else is no hit rather than a guess.
    if (!std::isfinite(x) || !std::isfinite(y)) return {0.0, false};

    const double r = std::sqrt(x * x + y * y);
    const double raw = raw_score(scoring.rule, r);
    // Truncate toward zero to tenths; the rounding only removes representation noise.
    double score = std::round(std::trunc(10.0 * raw)) / 10.0;
    // This tests the truncated score: with a limit of 4.0, a raw 3.98 becomes 3.9 and then 0.
    if (scoring.lowest_kept && score < *scoring.lowest_kept) score = 0.0;
    // The exact centre has a raw score of 11, so the cap is what makes it 10.9.
    if (score > max_score) score = max_score;
    // The comparison also holds for -0.0, so the assignment does change the sign.
    if (score == 0.0) score = 0.0;  // a raw just below zero truncates to -0.0; keep it "0.0"

    // A radius limit sees the unrounded r, but a score limit sees tenths, so a limit of 10.45 is
    // first met at 10.5.
    const bool inner =
        std::visit(overloaded{
                       [r](const InnerByRadius& i) { return r <= i.limit_mm; },
                       [score](const InnerByScore& i) { return score >= i.limit_points; },
                       [](const NoInner&) { return false; },
                   },
                   scoring.inner);
    return {score, inner};
}

}  // namespace face

// The argument is moved from here, so the body must read table_. Called from this constructor,
// draw_target runs TableFace's own version even if a derived class overrides it.
TableFace::TableFace(face::FaceTable table) : table_(std::move(table)) {
    scale = table_.scale;
    target = draw_target();
}

// Each call renders a new raster from the table and leaves `target` as it was.
cv::Mat TableFace::draw_target() const {
    return face::draw_face(table_);
}

FaceScore TableFace::return_score(double x, double y) const {
    return face::score_position(table_.scoring, x, y);
}

}  // namespace halvik
