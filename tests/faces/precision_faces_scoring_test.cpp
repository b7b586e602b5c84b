// Scores of the air-rifle, air-pistol, running-target and small-bore faces at the distances
// that decide them: ring edges, inner-ten limits, the lowest kept score and the cap.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "faces/target_face.h"

namespace halvik {
namespace {

struct ScoreCase {
    double r;  // mm from the centre
    double score;
    bool inner;
};

struct FaceCases {
    std::string face;
    std::vector<ScoreCase> cases;
};

void PrintTo(const FaceCases& f, std::ostream* os) {
    *os << f.face;
}

class PrecisionFaceScoring : public ::testing::TestWithParam<FaceCases> {};

// Each distance is tried on three axes; (r, 0), (0, -r) and (-r, 0) are all exactly r away.
TEST_P(PrecisionFaceScoring, scores_and_inner_tens_at_the_deciding_distances) {
    const FaceCases& param = GetParam();
    const auto face = make_face(param.face);
    ASSERT_NE(face, nullptr) << param.face;
    for (const ScoreCase& c : param.cases) {
        for (const auto& [x, y] : {std::pair{c.r, 0.0}, {0.0, -c.r}, {-c.r, 0.0}}) {
            const FaceScore got = face->return_score(x, y);
            EXPECT_DOUBLE_EQ(got.score, c.score) << param.face << " at (" << x << ", " << y << ")";
            EXPECT_EQ(got.inner, c.inner) << param.face << " at (" << x << ", " << y << ")";
        }
    }
}

const std::vector<FaceCases> precision_faces = {
    {"air_rifle_target",
     {{0, 10.9, true},
      {0.25, 10.9, true},
      {0.3, 10.8, true},
      {1.0, 10.6, true},
      {2.0, 10.2, true},
      {2.25, 10.1, false},
      {2.5, 10.0, false},
      {2.6, 9.9, false},
      {5.0, 9.0, false},
      {10.0, 7.0, false},
      {25.0, 1.0, false},
      {25.1, 0.0, false},
      {30.0, 0.0, false}}},
    {"air_pistol_target",
     {{0, 10.9, true},
      {4.7, 10.4, true},
      {4.8, 10.4, false},
      {8.1, 9.9, false},
      {79.9, 1.0, false},
      {80.1, 0.0, false}}},
    {"moving_target_10m",
     {{0, 10.9, true},
      {2.4, 10.5, true},
      {2.6, 10.4, false},
      {4.9, 10.0, false},
      {5.1, 9.9, false},
      {7.5, 9.0, false},
      {27.6, 0.0, false}}},
    {"ilmaluodikko_target",
     {{2.2, 10.4, true}, {2.3, 10.3, false}, {14.2, 3.0, false}, {14.3, 0.0, false}}},
    {"slovak_junior",
     {{1.0, 10.8, true},
      {1.1, 10.7, false},
      {5.4, 9.9, false},
      {42.8, 1.0, false},
      {42.9, 0.0, false}}},
    {"smallbore_rifle_target", {{5.3, 10.3, true}, {5.31, 10.3, false}, {80.1, 0.0, false}}},
    {"biathlon_target",
     {{5.5, 10.3, true}, {5.7, 10.2, false}, {22.5, 8.1, false}, {57.5, 3.8, false}}},
    {"bench_rest_50m",
     {{0, 10.9, false},
      {3.0, 10.4, false},
      {6.0, 9.9, false},
      {21.8, 5.0, false},
      {21.9, 0.0, false}}},
};

INSTANTIATE_TEST_SUITE_P(Faces, PrecisionFaceScoring, ::testing::ValuesIn(precision_faces),
                         [](const auto& p) { return p.param.face; });

// One face object scores any number of shots in any order: the result depends on the
// position only.
TEST(PrecisionFaceScoring, scoring_keeps_no_state_between_shots) {
    const auto face = make_face("air_rifle_target");
    const FaceScore first = face->return_score(1.0, 0.0);
    face->return_score(30.0, 0.0);
    face->return_score(0.0, 0.0);
    const FaceScore again = face->return_score(1.0, 0.0);
    EXPECT_DOUBLE_EQ(first.score, again.score);
    EXPECT_EQ(first.inner, again.inner);
}

}  // namespace
}  // namespace halvik
