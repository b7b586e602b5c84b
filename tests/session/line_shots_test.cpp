#include "session/line_shots.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace halvik {
namespace {

// A round region of 0.02 mm standard deviation: 0.049 mm to its 95 % edge.
constexpr CovarianceRow kTight{4e-4, 4e-4, 0};

TEST(LineShots, a_region_across_a_scoring_line_gives_the_other_score) {
    const auto face = make_face("air_rifle_target");
    ASSERT_TRUE(face);
    struct Case {
        double x, y;
        bool decimals;
        std::optional<std::string> other;
    };
    // On the air-rifle face the 10 ends near 2.52 mm from the centre, the inner ten (with the
    // 10.2 of decimal scoring) near 2.02 mm, and the tenths step every 0.25 mm.
    for (const Case& c : {
             Case{2.50, 0, false, "9"},          // ring line: a 10 that could be a 9
             Case{0, -2.54, false, "10"},        // the same line from the other side
             Case{1.43, 1.43, false, "X"},       // the inner-ten line, 2.02 mm out
             Case{1.5, 0, false, std::nullopt},  // well inside the ten
             Case{2.02, 0, true, "10.2"},        // a tenth's step in decimal scoring
             Case{2.40, 0, true, std::nullopt},
         }) {
        const auto other = other_possible_score(*face, c.x, c.y, kTight, c.decimals);
        EXPECT_EQ(other, c.other) << c.x << ", " << c.y << (c.decimals ? " decimal" : "");
    }
    // Without a covariance nothing is known.
    EXPECT_FALSE(other_possible_score(*face, 2.5, 0, kUnknownCovariance, false));
}

TEST(LineShots, a_region_over_several_lines_gives_the_score_furthest_from_the_shots) {
    const auto face = make_face("air_rifle_target");
    // 1 mm standard deviation around a 10.1: the region reaches from the centre (10.9) to
    // 4.55 mm out, where the face gives 9.1.
    const auto other = other_possible_score(*face, 2.1, 0, {1.0, 1.0, 0}, true);
    ASSERT_TRUE(other);
    EXPECT_EQ(*other, "9.1");
}

}  // namespace
}  // namespace halvik
