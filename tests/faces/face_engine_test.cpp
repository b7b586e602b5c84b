// The engine's rules on small tables of their own: the scoring pipeline's order and edges, and
// where each numbering rule puts its numbers.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "faces/face_engine.h"
#include "raster_probe.h"

namespace halvik::face {
namespace {

TEST(ScoringPipeline, truncates_toward_zero_and_never_rounds_up) {
    // raw = 11 - r exactly, so raw = score + the fraction we choose.
    const Scoring s{OneSlope{1.0}, std::nullopt, NoInner{}};
    EXPECT_DOUBLE_EQ(score_position(s, 0.04, 0).score, 10.9);   // 10.96
    EXPECT_DOUBLE_EQ(score_position(s, 1.0004, 0).score, 9.9);  // 9.9996
    EXPECT_DOUBLE_EQ(score_position(s, 1.0, 0).score, 10.0);
}

TEST(ScoringPipeline, caps_at_ten_nine_after_the_lowest_kept_check) {
    // The order matters: capping first would turn the centre's 11.0 into 10.9, which is below the
    // lowest kept score and would give 0.
    const Scoring s{OneSlope{0.1}, 11.0, InnerByScore{10.9}};
    // 11.0 is not below the lowest kept score, then capped to 10.9, which is an inner ten.
    const FaceScore centre = score_position(s, 0, 0);
    EXPECT_DOUBLE_EQ(centre.score, 10.9);
    EXPECT_TRUE(centre.inner);
    EXPECT_DOUBLE_EQ(score_position(s, 1.0, 0).score, 0.0);  // 10.9 < 11
}

TEST(ScoringPipeline, without_lowest_kept_score_keeps_negative_scores_truncated_toward_zero) {
    // Beyond the ten radius the raw score is 10 - 0.04 * (r - 29.825). At 310 that is -1.207, cut
    // to -1.2 where rounding down would give -1.3.
    const Scoring s{TwoSlope{29.825, 0.0335289, 0.04}, std::nullopt, NoInner{}};
    EXPECT_DOUBLE_EQ(score_position(s, 310.0, 0).score, -1.2);  // raw -1.207
    EXPECT_DOUBLE_EQ(score_position(s, 256.0, 0).score, 0.9);   // raw 0.953, kept
}

TEST(ScoringPipeline, a_raw_just_below_zero_scores_a_plain_zero) {
    const Scoring s{OneSlope{1.0}, std::nullopt, NoInner{}};
    const double score = score_position(s, 11.05, 0).score;  // raw -0.05
    EXPECT_EQ(score, 0.0);
    // Cutting -0.05 toward zero gives negative zero, which compares equal to 0.0, so only the sign
    // bit shows the difference.
    EXPECT_FALSE(std::signbit(score));
}

TEST(ScoringPipeline, inner_by_radius_counts_the_limit_itself) {
    const Scoring s{OneSlope{0.4}, 1.0, InnerByRadius{2.0}};
    EXPECT_TRUE(score_position(s, 0, 2.0).inner);
    // nextafter gives the very next double above 2.0, so the limit holds without any tolerance.
    EXPECT_FALSE(score_position(s, 0, std::nextafter(2.0, 3.0)).inner);
}

TEST(ScoringPipeline, a_non_finite_position_is_no_hit) {
    // With no lowest kept score, an infinite distance would give a raw score of minus infinity, so
    // the zero has to come from a check of the position itself.
    const Scoring s{OneSlope{0.4}, std::nullopt, InnerByRadius{100.0}};
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    for (const auto& [x, y] : {std::pair{nan, 0.0}, {0.0, nan}, {inf, 0.0}, {0.0, -inf}}) {
        const FaceScore got = score_position(s, x, y);
        EXPECT_EQ(got.score, 0.0);
        EXPECT_FALSE(got.inner);
    }
}

TEST(SegmentRule, takes_the_first_segment_that_reaches_r_and_zero_beyond_the_last) {
    // A segment holds its upper radius, the score at its start, the slope and the start radius.
    // For r = 10.3 the second one gives 10 - 0.2 * (10.3 - 9.3) = 9.8. At 9.3 the first still
    // applies and gives 10.07, not 10.
    const SegmentRule limited{{{9.3, 11, 0.1, 0}, {15.8, 10, 0.2, 9.3}}};
    EXPECT_DOUBLE_EQ(raw_score(limited, 9.3), 11 - 0.1 * 9.3);  // upper radius belongs to it
    EXPECT_DOUBLE_EQ(raw_score(limited, 10.3), 10 - 0.2 * 1.0);
    EXPECT_DOUBLE_EQ(raw_score(limited, 15.81), 0.0);

    // A segment without an upper radius takes every larger r, so the score runs on below zero: 9 -
    // 0.1 * (115.8 - 15.8) = -1.
    const SegmentRule open{{{9.3, 11, 0.1, 0}, {std::nullopt, 9, 0.1, 15.8}}};
    EXPECT_DOUBLE_EQ(raw_score(open, 115.8), 9 - 0.1 * 100.0);
}

TEST(TwoSlopeRule, switches_slope_after_the_ten_radius) {
    // Up to radius 5 the score is 11 - 0.2 * r, which reaches 10 there. Beyond it the second slope
    // counts from that point: 10 - 0.4 * 2.5 = 9.
    const TwoSlope rule{5, 0.2, 0.4};
    EXPECT_DOUBLE_EQ(raw_score(rule, 5.0), 10.0);
    EXPECT_DOUBLE_EQ(raw_score(rule, 7.5), 9.0);
}

struct At {
    std::string text;
    int col;
    int row;
};

// Compares text, place and order but not colour, so tests check colours themselves. The size check
// leaves this helper before the loop could read past the end of expected; the calling test still
// goes on.
void expect_positions(const NumberRule& rule, const std::vector<At>& expected) {
    const auto placed = place_numbers(rule);
    ASSERT_EQ(placed.size(), expected.size());
    for (std::size_t i = 0; i < placed.size(); ++i) {
        EXPECT_EQ(placed[i].text, expected[i].text) << i;
        EXPECT_EQ(placed[i].col, expected[i].col) << i;
        EXPECT_EQ(placed[i].row, expected[i].row) << i;
    }
}

TEST(NumberRules, four_arm_places_each_step_on_the_chosen_arms) {
    // A number lies 38 + 75 * k pixels out from the centre at 850, shifted by a fixed offset per
    // arm, in the order right, left, up, down. For "8", k is 1 and the distance 113, so the right
    // column is 850 + 113 - 5 = 958. "7" has k = 2 and lies 75 pixels further out.
    expect_positions(FourArmNumbers{38, 75, counting_down(1, 8, 7, 4)}, {{"8", 958, 860},
                                                                         {"8", 722, 860},
                                                                         {"8", 841, 744},
                                                                         {"8", 841, 978},
                                                                         {"7", 1033, 860},
                                                                         {"7", 647, 860},
                                                                         {"7", 841, 669},
                                                                         {"7", 841, 1053}});
    // k starts at 0 here, so "9" lies 85 pixels out, at 850 - 85 - 15 = 750, and the arm choice
    // leaves one entry per number.
    expect_positions(FourArmNumbers{85, 95, counting_down(0, 9, 8, 8), arm_left},
                     {{"9", 750, 860}, {"8", 655, 860}});
}

// The arguments are the first k, the first and last number, and the lowest number drawn in white.
// The limit itself is white, so "4" is white and "3" black.
TEST(NumberRules, counting_down_colours_by_the_lowest_white_number) {
    const auto numbers = counting_down(1, 8, 3, 4);
    ASSERT_EQ(numbers.size(), 6u);
    EXPECT_EQ(numbers.front().k, 1);
    EXPECT_EQ(numbers[4].text, "4");
    EXPECT_EQ(numbers[4].colour, palette::white);
    EXPECT_EQ(numbers[5].text, "3");
    EXPECT_EQ(numbers[5].colour, palette::black);
}

TEST(NumberRules, fixed_list_runs_from_eight_outward_eighty_pixels_apart) {
    // Eight numbers on four arms make 32 entries, each number's four standing together as left,
    // right, up, down. Index 4 therefore starts "7" and index 28 starts "1".
    const auto placed = place_numbers(FixedListNumbers{.lowest_white = 7});
    ASSERT_EQ(placed.size(), 32u);
    expect_positions(FixedListNumbers{}, [&] {
        std::vector<At> all;
        for (int n = 8; n >= 1; --n) {
            const int step = (8 - n) * 80;
            const std::string t = std::to_string(n);
            all.push_back({t, 665 - step, 860});
            all.push_back({t, 1015 + step, 860});
            all.push_back({t, 838, 690 - step});
            all.push_back({t, 838, 1036 + step});
        }
        return all;
    }());
    EXPECT_EQ(placed[1].colour, palette::white);  // "8"
    EXPECT_EQ(placed[4].colour, palette::white);  // "7"
    EXPECT_EQ(placed[8].colour, palette::black);  // "6"
    EXPECT_EQ(placed.back().row, 1596);           // "1" down
    EXPECT_EQ(placed[28].col, 105);               // "1" left
}

TEST(NumberRules, from_edge_counts_inward_from_the_first_number) {
    // Precision pistol layout: "9" at 711 / 969 / 731 / 989.
    const FromEdgeNumbers precision{1, 9, 87, 15, 1665, 35, 1685, 7};
    // Each number moves 87 pixels inward on every arm. "9" is eight steps from "1", so its left
    // column is 15 + 696 = 711 and its right column 1665 - 696 = 969.
    const auto placed = place_numbers(precision);
    ASSERT_EQ(placed.size(), 36u);
    // A rule holding just "9", with its edges moved in by eight steps, checks all four arms
    // without listing 36 positions. The indices 32 and 35 below tie the result to the full rule.
    expect_positions(
        FromEdgeNumbers{9, 9, 87, 15 + 8 * 87, 1665 - 8 * 87, 35 + 8 * 87, 1685 - 8 * 87, 7},
        {{"9", 711, 860}, {"9", 969, 860}, {"9", 845, 731}, {"9", 845, 989}});
    EXPECT_EQ(placed[32].col, 711);
    EXPECT_EQ(placed[35].row, 989);
    EXPECT_EQ(placed[0].colour, palette::black);   // "1"
    EXPECT_EQ(placed[35].colour, palette::white);  // "9"

    // Rapid fire: up and down arms only, "9" at rows 625 and 1105.
    const FromEdgeNumbers rapid{5, 9, 140, std::nullopt, std::nullopt, 65, 1665, 5};
    // The empty left and right edges leave two entries per number. "9" is four steps of 140 from
    // "5": 65 + 560 = 625 and 1665 - 560 = 1105.
    expect_positions(rapid, {{"5", 845, 65},
                             {"5", 845, 1665},
                             {"6", 845, 205},
                             {"6", 845, 1525},
                             {"7", 845, 345},
                             {"7", 845, 1385},
                             {"8", 845, 485},
                             {"8", 845, 1245},
                             {"9", 845, 625},
                             {"9", 845, 1105}});
}

TEST(DrawFace, draws_elements_then_numbers_then_overlays) {
    FaceTable table;
    table.scale = 1;
    table.elements = {Disk{"black", 0, 100, palette::black}};
    table.numbers = {OwnListNumbers{{{"8", 860, 860, palette::white}}}};
    // The bar runs along row 850 through the "8", whose bottom-left corner is at 860, 860, so the
    // two share pixels and the drawing order can show.
    table.overlays = {Line{"bar", 850, 850, 900, 850, palette::red, 3},
                      Polygon{"corner", {{0, 0}, {20, 0}, {0, 20}}, palette::green}};
    const cv::Mat raster = draw_face(table);
    ASSERT_EQ(raster.type(), CV_8UC3);
    ASSERT_EQ(raster.rows, 1700);
    ASSERT_EQ(raster.cols, 1700);
    EXPECT_EQ(testing::pixel(raster, 1699, 1699), palette::background);
    EXPECT_EQ(testing::pixel(raster, 850, 940), palette::black);
    // The count is only a lower bound, because the bar covers part of the glyph.
    EXPECT_GT(testing::count_in_text_box(raster, 860, 860, palette::white), 15);
    EXPECT_EQ(testing::pixel(raster, 870, 850), palette::red);  // the line over the number box
    EXPECT_EQ(testing::pixel(raster, 2, 2), palette::green);
}

}  // namespace
}  // namespace halvik::face
