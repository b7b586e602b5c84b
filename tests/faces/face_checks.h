#pragma once
// Checks shared by the face tests: a table of scores, circles sampled where a face's table puts
// them, numbers compared glyph by glyph.

#include <gtest/gtest.h>

#include <limits>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "faces/number_probe.h"
#include "faces/target_face.h"

namespace halvik::testing {

// The palette colours by the short names the tests' ring and number tables use.
inline constexpr face::Rgb background = face::palette::background;
inline constexpr face::Rgb black = face::palette::black;
inline constexpr face::Rgb white = face::palette::white;
inline constexpr face::Rgb grey = face::palette::light_grey;

inline std::unique_ptr<TargetFace> face_named(const std::string& name) {
    auto f = make_face(name);
    if (!f) ADD_FAILURE() << "no face class " << name;
    return f;
}

struct ScoreCase {
    const char* face;
    double r;  // mm from the centre
    double score;
    bool inner;
};

// Every case at r mm right, up, left and down of the centre.
inline void expect_scores(const std::vector<ScoreCase>& cases) {
    std::map<std::string, std::unique_ptr<TargetFace>> faces;
    for (const ScoreCase& c : cases) {
        auto& f = faces[c.face];
        if (!f) f = face_named(c.face);
        ASSERT_TRUE(f);
        const double positions[][2] = {{c.r, 0}, {0, c.r}, {-c.r, 0}, {0, -c.r}};
        for (const auto& p : positions) {
            const FaceScore s = f->return_score(p[0], p[1]);
            EXPECT_DOUBLE_EQ(s.score, c.score) << c.face << " at (" << p[0] << ", " << p[1] << ")";
            EXPECT_EQ(s.inner, c.inner) << c.face << " at (" << p[0] << ", " << p[1] << ")";
        }
    }
}

// A position with a non-finite coordinate is no hit on any of the faces.
inline void expect_non_finite_scores_nothing(const std::vector<std::string>& names) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    for (const std::string& name : names) {
        const auto f = face_named(name);
        ASSERT_TRUE(f);
        for (const auto& [x, y] : {std::pair{nan, 0.0}, {0.0, nan}, {inf, 0.0}, {0.0, -inf}}) {
            const FaceScore s = f->return_score(x, y);
            EXPECT_EQ(s.score, 0.0) << name << " at (" << x << ", " << y << ")";
            EXPECT_FALSE(s.inner) << name << " at (" << x << ", " << y << ")";
        }
    }
}

// A circle as drawn: the colour on its line and just outside and inside it, sampled on the
// lower-right diagonal.
struct RingAt {
    int radius;
    face::Rgb line;
    face::Rgb outside;
    face::Rgb inside;
};

inline void expect_rings(const cv::Mat& raster, const std::vector<RingAt>& rings) {
    for (const RingAt& ring : rings) {
        EXPECT_EQ(on_diagonal(raster, ring.radius), colour_name(ring.line))
            << "line at " << ring.radius;
        EXPECT_EQ(on_diagonal(raster, ring.radius + 4.5), colour_name(ring.outside))
            << "outside " << ring.radius;
        EXPECT_EQ(on_diagonal(raster, ring.radius - 4.5), colour_name(ring.inside))
            << "inside " << ring.radius;
    }
}

struct NumberAt {
    const char* text;
    int col;  // bottom-left corner
    int row;
    face::Rgb colour;
};

inline void expect_numbers(const cv::Mat& raster, const std::vector<NumberAt>& numbers) {
    for (const NumberAt& n : numbers) {
        const GlyphMatch m = match_number(raster, n.text, n.col, n.row, n.colour);
        EXPECT_GT(m.covered, 40) << n.text << " at " << n.col << ", " << n.row;
        EXPECT_EQ(m.wrong, 0) << n.text << " at " << n.col << ", " << n.row;
    }
}

// Pixels of exactly `colour` in the rectangle [col0, col1] x [row0, row1].
inline int count_colour(const cv::Mat& raster, int col0, int row0, int col1, int row1,
                        face::Rgb colour) {
    int n = 0;
    for (int r = row0; r <= row1; ++r) {
        for (int c = col0; c <= col1; ++c) n += rgb_at(raster, c, r) == colour ? 1 : 0;
    }
    return n;
}

}  // namespace halvik::testing
