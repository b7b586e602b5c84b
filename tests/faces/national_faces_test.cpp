// The Danish, NSRA and NRA faces: their scores and their drawn rasters.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "faces/face_checks.h"

namespace halvik {
namespace {

using face::Rgb;
using namespace testing;

TEST(NationalFaces, score_the_listed_distances_in_every_direction) {
    // Many neighbouring rows close in on a limit from both sides, so moving the limit past either
    // distance fails. On DAN_M84, 45.7 still scores 6.0 and 45.9 scores 0.0: the score drops
    // straight from 6 to nothing, just as the drawn numbers end at "6".
    expect_scores({
        {"DAN_M96", 0.0, 10.9, true},        {"DAN_M96", 6.0, 10.3, true},
        {"DAN_M96", 6.1, 10.2, false},       {"DAN_M96", 8.7, 9.9, false},
        {"DAN_M96", 12.4, 8.9, false},       {"DAN_M96", 42.4, 0.0, false},
        {"DAN_M84", 0.0, 10.9, true},        {"DAN_M84", 7.4, 10.2, true},
        {"DAN_M84", 7.5, 10.1, false},       {"DAN_M84", 9.4, 9.9, false},
        {"DAN_M84", 15.9, 8.9, false},       {"DAN_M84", 25.9, 7.9, false},
        {"DAN_M84", 45.7, 6.0, false},       {"DAN_M84", 45.9, 0.0, false},
        {"NSRA_25_yard", 0.0, 10.9, false},  {"NSRA_25_yard", 3.6, 10.0, false},
        {"NSRA_25_yard", 3.7, 9.9, false},   {"NSRA_25_yard", 6.45, 9.2, false},
        {"NSRA_25_yard", 36.7, 0.0, false},  {"NSRA_50_yard", 0.48, 10.9, true},
        {"NSRA_50_yard", 0.49, 10.9, false}, {"NSRA_50_yard", 7.4, 9.9, false},
        {"NSRA_50_yard", 51.1, 4.0, false},  {"NSRA_50_yard", 51.3, 0.0, false},
        {"NRA_A_23", 0.0, 10.9, true},       {"NRA_A_23", 7.0, 10.5, true},
        {"NRA_A_23", 7.1, 10.4, false},      {"NRA_A_23", 14.2, 9.9, false},
        {"NRA_A_23", 26.9, 8.9, false},      {"NRA_A_23", 77.7, 0.0, false},
        {"NRA_A_17", 0.0, 10.9, false},      {"NRA_A_17", 4.8, 9.9, false},
        {"NRA_A_17", 9.0, 8.9, false},       {"NRA_A_17", 13.2, 7.9, false},
        {"NRA_A_17", 25.8, 5.0, false},      {"NRA_A_17", 25.9, 0.0, false},
        {"NRA_B_2", 0.0, 10.9, false},       {"NRA_B_2", 14.3, 9.9, false},
        {"NRA_B_2", 22.4, 8.9, false},       {"NRA_B_2", 95.8, 4.0, false},
        {"NRA_B_2", 95.9, 0.0, false},
    });
}

TEST(NationalFaces, non_finite_positions_score_nothing) {
    // The names are listed by hand, so a face added to the score table above has to be added here
    // too.
    expect_non_finite_scores_nothing(
        {"DAN_M96", "DAN_M84", "NSRA_25_yard", "NSRA_50_yard", "NRA_A_23", "NRA_A_17", "NRA_B_2"});
}

// A number that a face must not show: the glyph set there is mostly not in that colour.
void expect_no_number(const cv::Mat& raster, const NumberAt& n) {
    const GlyphMatch m = match_number(raster, n.text, n.col, n.row, n.colour);
    // Half the glyph may match by chance, since a ring line of the same colour can cross the spot.
    // A position wholly off the raster gives covered = 0 and wrong = 0, and 0 > 0 fails, so a
    // mistyped position does not pass unnoticed.
    EXPECT_GT(m.wrong, m.covered / 2)
        << "unexpected " << n.text << " at " << n.col << ", " << n.row;
}

TEST(NationalFaces, danish_m96_has_rings_outside_and_grey_rings_inside_the_black) {
    const auto f = face_named("DAN_M96");
    ASSERT_TRUE(f);
    EXPECT_EQ(f->scale, 10.0);
    const cv::Mat& t = f->target;
    // Radii grow by 37 or 38 px from 61 to 399. The one step without an entry is 211, between 174
    // and 249, where the black ends.
    expect_rings(t, {
                        {399, black, background, background},
                        {361, black, background, background},
                        {324, black, background, background},
                        {286, black, background, background},
                        {249, black, background, background},
                        {174, grey, black, black},
                        {136, grey, black, black},
                        {99, grey, black, black},
                        {61, grey, black, black},
                        {35, grey, black, black},
                    });
    // The black area ends at 211 px without a line of its own.
    EXPECT_EQ(on_diagonal(t, 209), colour_name(black));
    EXPECT_EQ(on_diagonal(t, 214), colour_name(background));
    // Positions are bottom-left text corners, so opposite arms are not symmetric about 850: the
    // columns add up to 1680 (917 + 763) and the rows to 1722 (785 + 937). Each lower number
    // stands 38 px further out, 917 + 3 × 38 = 1031 for "6" and 1069 for "5". The ink turns black
    // at "5" because that number starts 219 px from the centre, beyond the black.
    expect_numbers(t, {
                          {"9", 917, 860, white},
                          {"9", 763, 860, white},
                          {"9", 841, 785, white},
                          {"9", 841, 937, white},
                          {"6", 1031, 860, white},
                          {"6", 649, 860, white},
                          {"6", 841, 671, white},
                          {"6", 841, 1051, white},
                          {"5", 1069, 860, black},
                          {"5", 611, 860, black},
                          {"5", 841, 633, black},
                          {"5", 841, 1089, black},
                          {"1", 1221, 860, black},
                          {"1", 459, 860, black},
                          {"1", 841, 481, black},
                          {"1", 841, 1241, black},
                      });
}

// The ring lines of pixel radius `radius` inside the box of a number at (col, row): pixels
// brighter than light grey there are the number's anti-aliased edge drawn over the line.
int bright_line_pixels(const cv::Mat& raster, int col, int row, int radius) {
    int n = 0;
    for (int r = row - 25; r <= row + 5; ++r) {
        for (int c = col - 3; c <= col + 25; ++c) {
            const double d = std::hypot(c - 850.0, r - 850.0);
            if (std::fabs(d - radius) > 2.5) continue;  // the 4 px line
            const Rgb p = rgb_at(raster, c, r);
            // Both bounds are strict: a bare line pixel equals grey and a solid stroke equals
            // white, so neither counts. What is left is a blend of the two, which appears when the
            // number is drawn after the line.
            if (p.r > grey.r && p.r < white.r) ++n;
        }
    }
    return n;
}

TEST(NationalFaces, danish_m96_numbers_are_drawn_over_the_ring_lines) {
    const auto f = face_named("DAN_M96");
    ASSERT_TRUE(f);
    // The upper "9" touches the ring-10 line and the upper "8" the ring-9 line.
    EXPECT_GT(bright_line_pixels(f->target, 841, 785, 61), 0);
    // Straight above the centre the 99 px line lies on row 850 - 99 = 751, and the box searched
    // for the "8" covers rows 722 to 752, so the two meet.
    EXPECT_GT(bright_line_pixels(f->target, 841, 747, 99), 0);
}

TEST(NationalFaces, danish_m84_numbers_stand_on_the_left_arm_only) {
    const auto f = face_named("DAN_M84");
    ASSERT_TRUE(f);
    const cv::Mat& t = f->target;
    expect_rings(t, {
                        {428, black, background, background},
                        {328, black, background, background},
                        {228, black, background, background},
                        {128, grey, black, black},
                        {63, grey, black, black},
                        {43, grey, black, black},
                    });
    EXPECT_EQ(on_diagonal(t, 201), colour_name(black));
    EXPECT_EQ(on_diagonal(t, 206), colour_name(background));
    // The numbers stand 95 px apart. "8" starts 195 px left of the centre, inside the black, and
    // "7" starts 290 px left, outside it, hence the change of ink.
    expect_numbers(t, {
                          {"9", 750, 860, white},
                          {"8", 655, 860, white},
                          {"7", 560, 860, black},
                          {"6", 465, 860, black},
                      });
    // Where the right, up and down arms would carry "9", there is none.
    expect_no_number(t, {"9", 930, 860, white});
    // The empty spots mirror the "9" at column 750: 1680 - 750 = 930 on the right arm, and rows
    // 772 and 950 add up to 1722, as on DAN_M96.
    expect_no_number(t, {"9", 841, 772, white});
    expect_no_number(t, {"9", 841, 950, white});
}

TEST(NationalFaces, nsra_faces_have_white_rings_and_even_numbers) {
    const auto f25 = face_named("NSRA_25_yard");
    const auto f50 = face_named("NSRA_50_yard");
    ASSERT_TRUE(f25 && f50);
    EXPECT_EQ(f25->scale, 20.0);
    EXPECT_EQ(f50->scale, 10.0);

    const cv::Mat& t25 = f25->target;
    expect_rings(t25, {
                          {786, black, background, background},
                          {712, black, background, background},
                          {639, black, background, background},
                          {566, black, background, background},
                          {493, white, black, black},
                          {420, white, black, black},
                          {347, white, black, black},
                          {274, white, black, black},
                          {200, white, black, black},
                          {127, white, black, black},
                      });
    // The centre dot: 8 px of white.
    EXPECT_EQ(at(t25, 850 + 8, 850), colour_name(white));
    EXPECT_EQ(at(t25, 850 + 9, 850), colour_name(black));
    // "6" starts 373 px right of the centre, within the ring at 493 that has black on both sides,
    // so it is white; "4" starts at 519 px and is already black.
    expect_numbers(t25, {
                            {"8", 1077, 860, white},
                            {"8", 603, 860, white},
                            {"8", 841, 625, white},
                            {"8", 841, 1097, white},
                            {"6", 1223, 860, white},
                            {"6", 457, 860, white},
                            {"6", 841, 479, white},
                            {"6", 841, 1243, white},
                            {"4", 1369, 860, black},
                            {"4", 311, 860, black},
                            {"4", 841, 333, black},
                            {"4", 841, 1389, black},
                            {"2", 1515, 860, black},
                            {"2", 165, 860, black},
                            {"2", 841, 187, black},
                            {"2", 841, 1535, black},
                        });
    // A "7" would stand midway between "8" and "6", (1077 + 1223) / 2 = 1150, and a "9" one step
    // of 73 px further in, 1077 - 73 = 1004.
    expect_no_number(t25, {"7", 1150, 860, white});
    expect_no_number(t25, {"9", 1004, 860, white});

    const cv::Mat& t50 = f50->target;
    expect_rings(t50, {
                          {482, white, black, black},
                          {409, white, black, black},
                          {336, white, black, black},
                          {262, white, black, black},
                          {189, white, black, black},
                          {116, white, black, black},
                          {43, white, black, black},
                      });
    // The black fills the whole face up to 512 px; the corners are background.
    EXPECT_EQ(on_diagonal(t50, 510), colour_name(black));
    EXPECT_EQ(on_diagonal(t50, 515), colour_name(background));
    EXPECT_EQ(at(t50, 0, 0), colour_name(background));
    // The centre ring is the one line 2 px thick: 17 to 19 px right of the centre.
    EXPECT_EQ(at(t50, 850 + 16, 850), colour_name(black));
    EXPECT_EQ(at(t50, 850 + 17, 850), colour_name(white));
    EXPECT_EQ(at(t50, 850 + 19, 850), colour_name(white));
    EXPECT_EQ(at(t50, 850 + 20, 850), colour_name(black));
    expect_numbers(t50, {
                            {"8", 994, 860, white},
                            {"8", 686, 860, white},
                            {"8", 841, 708, white},
                            {"8", 841, 1014, white},
                            {"6", 1140, 860, white},
                            {"6", 540, 860, white},
                            {"6", 841, 562, white},
                            {"6", 841, 1160, white},
                            {"4", 1286, 860, white},
                            {"4", 394, 860, white},
                            {"4", 841, 416, white},
                            {"4", 841, 1306, white},
                        });
    // Midway between "6" at 1140 and "4" at 1286.
    expect_no_number(t50, {"5", 1213, 860, white});
}

TEST(NationalFaces, nra_a23_and_b2_number_the_left_half_from_their_own_lists) {
    const auto a23 = face_named("NRA_A_23");
    const auto b2 = face_named("NRA_B_2");
    ASSERT_TRUE(a23 && b2);

    const cv::Mat& t = a23->target;
    // The last two colours are those outside and inside the line. At 492 they differ because this
    // ring is itself the edge of the black.
    expect_rings(t, {
                        {746, black, background, background},
                        {619, black, background, background},
                        {492, grey, background, black},
                        {365, grey, black, black},
                        {238, grey, black, black},
                        {111, grey, black, black},
                        {48, grey, black, black},
                    });
    expect_numbers(t, {
                          {"X", 840, 860, white},
                          {"10", 750, 860, white},
                          {"9", 664, 860, white},
                          {"8", 538, 860, white},
                          {"7", 412, 860, white},
                          {"6", 286, 860, black},
                          {"5", 160, 860, black},
                      });

    const cv::Mat& u = b2->target;
    expect_rings(u, {
                        {929, black, background, background},
                        {704, black, background, background},
                        {526, black, background, background},
                        {388, grey, background, black},
                        {281, grey, black, black},
                        {193, grey, black, black},
                        {112, grey, black, black},
                    });
    // The gaps follow no fixed step: 133, 88, 86, 129, 168 and 194 px. NRA_A_23 keeps 126 px from
    // "9" to "5", so one spacing rule could not place both sets.
    expect_numbers(u, {
                          {"10", 820, 860, white},
                          {"9", 687, 860, white},
                          {"8", 599, 860, white},
                          {"7", 513, 860, white},
                          {"6", 384, 860, black},
                          {"5", 216, 860, black},
                          {"4", 22, 860, black},
                      });

    // Rings inside the black are light grey, so white on the right half of the number row or on
    // the vertical arms could only be a number.
    for (const cv::Mat* raster : {&t, &u}) {
        // The boxes keep 20 px away from the centre because "X" at column 840 and "10" at column
        // 820 stand across it and are white themselves.
        EXPECT_EQ(count_colour(*raster, 870, 830, 1699, 870, white), 0);
        EXPECT_EQ(count_colour(*raster, 830, 0, 870, 830, white), 0);
        EXPECT_EQ(count_colour(*raster, 830, 870, 870, 1699, white), 0);
    }
}

TEST(NationalFaces, nra_a17_has_white_rings_and_numbers_on_the_left_arm) {
    const auto f = face_named("NRA_A_17");
    ASSERT_TRUE(f);
    EXPECT_EQ(f->scale, 20.0);
    const cv::Mat& t = f->target;
    expect_rings(t, {
                        {460, black, background, background},
                        {375, white, background, black},
                        {290, white, black, black},
                        {206, white, black, black},
                        {121, white, black, black},
                        {36, white, black, black},
                    });
    // Numbers step by 88 px but rings by about 85, so a position cannot be worked out from a ring
    // radius alone. "5" starts 429 px left of the centre, outside the edge at 375, and is
    // therefore black.
    expect_numbers(t, {
                          {"9", 773, 860, white},
                          {"8", 685, 860, white},
                          {"7", 597, 860, white},
                          {"6", 509, 860, white},
                          {"5", 421, 860, black},
                      });
    expect_no_number(t, {"9", 907, 860, white});
    expect_no_number(t, {"9", 841, 795, white});
    expect_no_number(t, {"9", 841, 927, white});
}

}  // namespace
}  // namespace halvik
