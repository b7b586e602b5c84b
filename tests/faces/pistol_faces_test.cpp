// The 25 m precision / 50 m pistol faces, the rapid-fire faces and the large test face: their
// scores and their drawn rasters.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "faces/face_checks.h"
#include "faces/target_face.h"

namespace halvik {
namespace {

using face::Rgb;
using namespace testing;

TEST(PistolFaces, score_the_listed_distances_in_every_direction) {
    const std::vector<ScoreCase> cases = {
        {"smallbore_pistol_target_50m", 0.0, 10.9, true},
        {"smallbore_pistol_target_50m", 15.3, 10.4, true},
        {"smallbore_pistol_target_50m", 15.4, 10.4, false},
        {"smallbore_pistol_target_50m", 27.8, 10.0, false},
        {"smallbore_pistol_target_50m", 27.9, 9.9, false},
        {"smallbore_pistol_target_50m", 52.9, 8.9, false},
        {"smallbore_pistol_target_50m", 252.7, 1.0, false},
        {"smallbore_pistol_target_50m", 252.9, 0.0, false},
        {"centerfire_pistol_target_25m", 0.0, 10.9, true},
        {"centerfire_pistol_target_25m", 17.8, 10.4, true},
        {"centerfire_pistol_target_25m", 17.9, 10.3, false},
        {"centerfire_pistol_target_25m", 29.8, 10.0, false},
        {"centerfire_pistol_target_25m", 29.9, 9.9, false},
        {"centerfire_pistol_target_25m", 254.8, 1.0, false},
        // Outside ring 1 a shot is no hit: 0.0, not 0.9 and not -1.2 at 310 mm.
        {"centerfire_pistol_target_25m", 254.9, 0.0, false},
        {"centerfire_pistol_target_25m", 310.0, 0.0, false},
        {"centerfire_pistol_target_25m", 1000.0, 0.0, false},
        {"rapid_fire_SP_target", 0.0, 10.9, true},
        {"rapid_fire_SP_target", 27.8, 10.4, true},
        {"rapid_fire_SP_target", 27.9, 10.4, false},
        {"rapid_fire_SP_target", 52.9, 9.9, false},
        {"rapid_fire_SP_target", 92.9, 8.9, false},
        {"rapid_fire_SP_target", 252.7, 5.0, false},
        {"rapid_fire_SP_target", 252.9, 0.0, false},
        {"rapid_fire_CFP_target", 27.4, 10.5, true},
        {"rapid_fire_CFP_target", 27.5, 10.4, false},
        {"rapid_fire_CFP_target", 54.8, 10.0, false},
        {"rapid_fire_CFP_target", 54.9, 9.9, false},
        {"rapid_fire_CFP_target", 94.8, 9.0, false},
        {"rapid_fire_CFP_target", 94.9, 8.9, false},
        {"rapid_fire_CFP_target", 254.8, 5.0, false},
        {"rapid_fire_CFP_target", 254.9, 0.0, false},
        {"large_test_target", 0.0, 10.9, true},
        {"large_test_target", 13.9, 10.5, true},
        {"large_test_target", 14.0, 10.4, false},
        {"large_test_target", 252.8, 1.0, false},
        // Same fix as the centre-fire face: no fractions or negative points beyond ring 1.
        {"large_test_target", 252.9, 0.0, false},
        {"large_test_target", 400.0, 0.0, false},
    };
    expect_scores(cases);
}

TEST(PistolFaces, non_finite_positions_score_nothing) {
    expect_non_finite_scores_nothing({"smallbore_pistol_target_50m", "centerfire_pistol_target_25m",
                                      "rapid_fire_SP_target", "rapid_fire_CFP_target",
                                      "large_test_target"});
}

TEST(PistolFaces, precision_face_draws_its_rings_from_the_scale) {
    const auto f = face_named("smallbore_pistol_target_50m");
    ASSERT_TRUE(f);
    EXPECT_EQ(f->scale, 3.5);
    const cv::Mat& t = f->target;
    expect_rings(t, {
                        {873, black, background, background},
                        {785, black, background, background},
                        {698, black, background, background},
                        {610, black, background, background},
                        {523, black, background, background},
                        {435, black, background, background},
                        {348, grey, background, black},  // ring 7 on the edge of the black
                        {260, grey, black, black},
                        {173, grey, black, black},
                        {85, grey, black, black},
                        {41, grey, black, black},
                    });
    // The outer pixel of a line lies 2 px beyond its radius (ring 8, right of the centre, between
    // the numbers "8" and "9").
    EXPECT_EQ(at(t, 850 + 262, 850), colour_name(grey));
    EXPECT_EQ(at(t, 850 + 263, 850), colour_name(black));
    // The centre is black under the inner-ten line.
    EXPECT_EQ(at(t, 850, 850), colour_name(black));
}

TEST(PistolFaces, precision_face_numbers_count_from_the_edge) {
    const auto f = face_named("smallbore_pistol_target_50m");
    ASSERT_TRUE(f);
    const cv::Mat& t = f->target;
    // "1" nearest the edge, each higher number 87 px further in; "7" to "9" white in the black.
    expect_numbers(t, {
                          {"1", 15, 860, black},
                          {"1", 1665, 860, black},
                          {"1", 845, 35, black},
                          {"1", 845, 1685, black},
                          {"6", 450, 860, black},
                          {"6", 1230, 860, black},
                          {"6", 845, 470, black},
                          {"6", 845, 1250, black},
                          {"7", 537, 860, white},
                          {"7", 1143, 860, white},
                          {"7", 845, 557, white},
                          {"7", 845, 1163, white},
                          {"9", 711, 860, white},
                          {"9", 969, 860, white},
                          {"9", 845, 731, white},
                          {"9", 845, 989, white},
                      });
    // The ten and the inner ten carry no number: nothing white near the centre.
    cv::Mat centre = t(cv::Rect(850 - 60, 850 - 60, 120, 120));
    for (int r = 0; r < centre.rows; ++r) {
        for (int c = 0; c < centre.cols; ++c) ASSERT_FALSE(rgb_at(centre, c, r) == white);
    }
}

TEST(PistolFaces, face_pairs_share_one_raster) {
    for (const auto& [a, b] :
         {std::pair{"smallbore_pistol_target_50m", "centerfire_pistol_target_25m"},
          {"rapid_fire_SP_target", "rapid_fire_CFP_target"}}) {
        const auto fa = face_named(a);
        const auto fb = face_named(b);
        ASSERT_TRUE(fa && fb);
        EXPECT_EQ(cv::norm(fa->target, fb->target, cv::NORM_INF), 0.0) << a << " vs " << b;
    }
}

TEST(PistolFaces, rapid_fire_face_is_black_with_grey_rings_and_aiming_bars) {
    const auto f = face_named("rapid_fire_SP_target");
    ASSERT_TRUE(f);
    const cv::Mat& t = f->target;
    expect_rings(t, {
                        {873, grey, background, black},
                        {733, grey, black, black},
                        {593, grey, black, black},
                        {452, grey, black, black},
                        {313, grey, black, black},
                        {173, grey, black, black},
                        {85, grey, black, black},
                    });
    // Ring 8 lies at 452 px, above the centre between the numbers "7" and "8": rows 400 to 396.
    EXPECT_EQ(at(t, 850, 850 - 454), colour_name(grey));
    EXPECT_EQ(at(t, 850, 850 - 455), colour_name(black));
    EXPECT_EQ(at(t, 850, 850 - 450), colour_name(grey));
    EXPECT_EQ(at(t, 850, 850 - 449), colour_name(black));
    // Aiming bars 15 px thick on row 850, from the edges to columns 437 and 1263.
    for (const int col : {0, 200, 437, 1263, 1500, 1699}) {
        EXPECT_EQ(at(t, col, 850), colour_name(grey)) << col;
        EXPECT_EQ(at(t, col, 843), colour_name(grey)) << col;
        EXPECT_EQ(at(t, col, 857), colour_name(grey)) << col;
    }
    EXPECT_EQ(at(t, 200, 840), colour_name(black));
    EXPECT_EQ(at(t, 200, 860), colour_name(black));
    EXPECT_EQ(at(t, 460, 850), colour_name(black));
    EXPECT_EQ(at(t, 1240, 850), colour_name(black));
    // The corners lie outside ring 5.
    EXPECT_EQ(at(t, 0, 0), colour_name(background));
    EXPECT_EQ(at(t, 1699, 1699), colour_name(background));
}

TEST(PistolFaces, rapid_fire_numbers_stand_on_the_vertical_arms_only) {
    const auto f = face_named("rapid_fire_CFP_target");
    ASSERT_TRUE(f);
    const cv::Mat& t = f->target;
    expect_numbers(t, {
                          {"5", 845, 65, white},
                          {"6", 845, 205, white},
                          {"7", 845, 345, white},
                          {"8", 845, 485, white},
                          {"9", 845, 625, white},
                          {"5", 845, 1665, white},
                          {"6", 845, 1525, white},
                          {"7", 845, 1385, white},
                          {"8", 845, 1245, white},
                          {"9", 845, 1105, white},
                      });
    // Nothing white along the horizontal arms.
    for (int r = 830; r <= 870; ++r) {
        for (int c = 0; c < 1700; ++c) {
            if (c > 800 && c < 900) continue;  // the vertical arms cross here
            ASSERT_FALSE(rgb_at(t, c, r) == white) << c << ", " << r;
        }
    }
}

TEST(PistolFaces, test_face_is_a_black_disk_and_corner_arcs_without_numbers) {
    const auto f = face_named("large_test_target");
    ASSERT_TRUE(f);
    EXPECT_EQ(f->scale, 1.0);
    const cv::Mat& t = f->target;
    // The disk keeps its full 200 px radius.
    EXPECT_EQ(at(t, 850 + 200, 850), colour_name(black));
    EXPECT_EQ(at(t, 850 + 201, 850), colour_name(background));
    EXPECT_EQ(at(t, 850, 850 - 200), colour_name(black));
    EXPECT_EQ(at(t, 850, 850 - 201), colour_name(background));
    // The ring line at 1198 px shows in the corners only.
    EXPECT_EQ(on_diagonal(t, 1198), colour_name(black));
    EXPECT_EQ(on_diagonal(t, 1198 - 4.5), colour_name(background));
    // No numbers: no pixel other than black and background.
    int others = 0;
    for (int r = 0; r < t.rows; ++r) {
        for (int c = 0; c < t.cols; ++c) {
            const Rgb p = rgb_at(t, c, r);
            if (!(p == black) && !(p == background)) ++others;
        }
    }
    EXPECT_EQ(others, 0);
}

}  // namespace
}  // namespace halvik
