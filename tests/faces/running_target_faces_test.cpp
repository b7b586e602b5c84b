// The 50 m running-target face and the moose face: their scores and their drawn rasters.

#include <gtest/gtest.h>

#include <vector>

#include "faces/face_checks.h"

namespace halvik {
namespace {

using namespace testing;

// Neighbouring distances bracket a limit. On moving_target_50m the score is 10.4 at both 17.8 and
// 17.9 while the inner flag flips, so the inner-ten limit has to be tested apart from the score
// rounded to tenths. The moose rows expect no inner ten even at distance 0, and their ten ends
// between 30.2 (10.0) and 30.4 (9.9).
TEST(RunningTargetFaces, score_the_listed_distances_in_every_direction) {
    expect_scores({
        {"moving_target_50m", 0.0, 10.9, true},
        {"moving_target_50m", 17.8, 10.4, true},
        {"moving_target_50m", 17.9, 10.4, false},
        {"moving_target_50m", 32.9, 9.9, false},
        {"moving_target_50m", 49.9, 8.9, false},
        {"moving_target_50m", 185.9, 0.0, false},
        {"moving_target_50m_moose", 0.0, 10.9, false},
        {"moving_target_50m_moose", 30.2, 10.0, false},
        {"moving_target_50m_moose", 30.4, 9.9, false},
        {"moving_target_50m_moose", 45.4, 8.9, false},
        {"moving_target_50m_moose", 165.4, 0.0, false},
    });
}

// NaN compares false with every number, so a range check such as r > limit lets it through;
// non-finite input therefore needs its own cases beside the finite distances.
TEST(RunningTargetFaces, non_finite_positions_score_nothing) {
    expect_non_finite_scores_nothing({"moving_target_50m", "moving_target_50m_moose"});
}

TEST(RunningTargetFaces, running_target_draws_its_rings_from_the_scale) {
    const auto f = face_named("moving_target_50m");
    // A fatal assertion, because the lines below dereference f.
    ASSERT_TRUE(f);
    EXPECT_EQ(f->scale, 3.5);
    const cv::Mat& t = f->target;
    // Each row gives the radius in pixels, the line colour, then the colours outside and inside
    // it. Radii step by 59 or 60 px, so they can't be replaced by a fixed step: nine steps of 59
    // from 103 would end at 634, not 638.
    expect_rings(t, {
                        {638, black, background, background},
                        {579, black, background, background},
                        {519, black, background, background},
                        {459, black, background, background},
                        {400, black, background, background},
                        {341, black, background, black},  // ring 6 on the edge of the black
                        {281, grey, black, black},
                        {222, grey, black, black},
                        {162, grey, black, black},
                        {103, grey, black, black},
                        {50, grey, black, black},
                    });
    // Ring 4 lies at 459 px: its line covers columns 457 to 461 px right of the centre.
    EXPECT_EQ(at(t, 850 + 461, 850), colour_name(black));
    EXPECT_EQ(at(t, 850 + 462, 850), colour_name(background));
    EXPECT_EQ(at(t, 850 + 457, 850), colour_name(black));
    // The inner edge: 459 - 2 = 457 is still line and 456 is zone. Both neighbours are background
    // because ring 4 lies outside the black, which ends at 341.
    EXPECT_EQ(at(t, 850 + 456, 850), colour_name(background));
    EXPECT_EQ(at(t, 850, 850), colour_name(black));
}

// Numbers move by exactly 59 px per ring, unlike the ring radii: "1" at column 239 and "5" at 239
// + 4 * 59 = 475. Left and right columns aren't mirror images about 850 (611 px and 600 px away),
// since they locate a corner of the text and not its middle.
TEST(RunningTargetFaces, running_target_numbers_count_from_the_edge) {
    const auto f = face_named("moving_target_50m");
    ASSERT_TRUE(f);
    // "1" nearest the edge, 59 px per ring; "6" to "9" white in the black.
    expect_numbers(f->target, {
                                  {"1", 239, 860, black},
                                  {"1", 1450, 860, black},
                                  {"1", 845, 259, black},
                                  {"1", 845, 1460, black},
                                  {"5", 475, 860, black},
                                  {"5", 1214, 860, black},
                                  {"5", 845, 495, black},
                                  {"5", 845, 1224, black},
                                  {"6", 534, 860, white},
                                  {"6", 1155, 860, white},
                                  {"6", 845, 554, white},
                                  {"6", 845, 1165, white},
                                  {"9", 711, 860, white},
                                  {"9", 978, 860, white},
                                  {"9", 845, 731, white},
                                  {"9", 845, 988, white},
                              });
}

// The filled square reaches 60 px each way, 121 pixels per side with the centre. Its corners are
// about 85 px out, short of the ring 10 line at 94, yet a ring at 50 px like the other face's
// would break the count.
TEST(RunningTargetFaces, moose_face_has_rings_without_an_inner_ten) {
    const auto f = face_named("moving_target_50m_moose");
    ASSERT_TRUE(f);
    EXPECT_EQ(f->scale, 3.5);
    const cv::Mat& t = f->target;
    expect_rings(t, {
                        {566, black, background, background},
                        {514, black, background, background},
                        {461, black, background, background},
                        {409, black, background, background},
                        {356, black, background, background},
                        {304, black, background, black},
                        {251, grey, black, black},
                        {199, grey, black, black},
                        {146, grey, black, black},
                        {94, grey, black, black},
                    });
    // Inside ring 10 there is no further line: the ten is black throughout.
    EXPECT_EQ(count_colour(t, 850 - 60, 850 - 60, 850 + 60, 850 + 60, black), 121 * 121);
    // The step here is 52 px: "1" at column 305, "5" at 305 + 4 * 52 = 513 and "6" at 565. The
    // colour turns white from "6" on, where the numbers enter the black inside radius 304.
    expect_numbers(t, {
                          {"1", 305, 860, black},
                          {"1", 1372, 860, black},
                          {"1", 845, 327, black},
                          {"1", 845, 1394, black},
                          {"5", 513, 860, black},
                          {"5", 1164, 860, black},
                          {"5", 845, 535, black},
                          {"5", 845, 1186, black},
                          {"6", 565, 860, white},
                          {"6", 1112, 860, white},
                          {"6", 845, 587, white},
                          {"6", 845, 1134, white},
                          {"9", 721, 860, white},
                          {"9", 956, 860, white},
                          {"9", 845, 743, white},
                          {"9", 845, 978, white},
                      });
}

}  // namespace
}  // namespace halvik
