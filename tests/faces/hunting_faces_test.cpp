// The 50 m and 100 m hunting rifle faces: their scores and their shared raster.

#include <gtest/gtest.h>

#include "faces/face_checks.h"

namespace halvik {
namespace {

using namespace testing;

// Checks two faces that score by different distances yet draw the same pixels. The score table
// runs past the outermost ring: on the 50 m face 55.2 still scores 4.0 and 55.4 scores 0.0. The
// raster test first proves the two drawings equal and then probes only the 50 m one, so what it
// finds about rings and numbers holds for both.
TEST(HuntingFaces, score_the_listed_distances_in_every_direction) {
    expect_scores({
        {"hunting_rifle_50m", 0.0, 10.9, false},
        {"hunting_rifle_50m", 10.4, 9.9, false},
        {"hunting_rifle_50m", 17.9, 8.9, false},
        {"hunting_rifle_50m", 55.2, 4.0, false},
        {"hunting_rifle_50m", 55.4, 0.0, false},
        {"hunting_rifle_100m", 0.0, 10.9, false},
        {"hunting_rifle_100m", 19.1, 9.9, false},
        {"hunting_rifle_100m", 34.1, 8.9, false},
        {"hunting_rifle_100m", 109.1, 0.0, false},
    });
}

TEST(HuntingFaces, non_finite_positions_score_nothing) {
    expect_non_finite_scores_nothing({"hunting_rifle_50m", "hunting_rifle_100m"});
}

TEST(HuntingFaces, both_distances_draw_one_raster_at_their_own_scales) {
    const auto f50 = face_named("hunting_rifle_50m");
    const auto f100 = face_named("hunting_rifle_100m");
    ASSERT_TRUE(f50 && f100);
    EXPECT_EQ(f50->scale, 6.0);
    EXPECT_EQ(f100->scale, 3.0);
    EXPECT_EQ(cv::norm(f50->target, f100->target, cv::NORM_INF), 0.0);

    const cv::Mat& t = f50->target;
    expect_rings(t, {
                        {268, white, black, black},
                        {223, white, black, black},
                        {178, white, black, black},
                        {133, white, black, black},
                        {88, white, black, black},
                        {43, white, black, black},
                    });
    // The black area (ring 4) ends at 313 px; nothing lies outside it.
    EXPECT_EQ(on_diagonal(t, 311), colour_name(black));
    // The diagonal probe rounds to whole pixels, so 311 and 316 really sample at about 311.1 and
    // 315.4 px, still on either side of 313.
    EXPECT_EQ(on_diagonal(t, 316), colour_name(background));
    // Both corners of the box count, hence 501 rows. The black starts at row 850 - 313 = 537, well
    // below it.
    EXPECT_EQ(count_colour(t, 0, 0, 1699, 500, background), 1700 * 501);
    // "9" to "4" on four arms, 45 px apart, all white.
    expect_numbers(t, {
                          {"9", 907, 860, white},
                          {"9", 773, 860, white},
                          {"9", 841, 795, white},
                          {"9", 841, 927, white},
                          {"6", 1042, 860, white},
                          {"6", 638, 860, white},
                          {"6", 841, 660, white},
                          {"6", 841, 1062, white},
                          {"4", 1132, 860, white},
                          {"4", 548, 860, white},
                          {"4", 841, 570, white},
                          {"4", 841, 1152, white},
                      });
}

}  // namespace
}  // namespace halvik
