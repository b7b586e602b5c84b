// Shot marks: true-size disks at the rounded centre, newest red over older green, target
// numbers beside the marks, the sighter corner and the shot lists.

#include "faces/draw_functions.h"

#include <gtest/gtest.h>

#include <opencv2/imgproc.hpp>

#include "faces/target_face.h"
#include "raster_probe.h"

namespace halvik {
namespace {

using face::Rgb;
using testing::count_in_text_box;
using testing::pixel;
constexpr Rgb red = face::palette::red;
constexpr Rgb green = face::palette::green;
constexpr Rgb white = face::palette::white;

class ShotMarks : public ::testing::Test {
  protected:
    std::unique_ptr<TargetFace> face = make_face("air_rifle_target");
    cv::Mat raster = face->target.clone();
    static constexpr double calibre = 4.5;  // radius 67.5 px -> 68 on the 30 px/mm face
};

TEST(MarkGeometry, radius_and_centre_round_halves_to_even) {
    EXPECT_EQ(mark_radius(30, 4.5), 68);          // 67.5
    EXPECT_EQ(mark_radius(10, 4.5), 22);          // 22.5
    EXPECT_EQ(mark_radius(3.5, 9.65), 17);        // 16.8875
    EXPECT_EQ(mark_centre({0.5, 0}, 1).x, 850);   // 850.5
    EXPECT_EQ(mark_centre({1.5, 0}, 1).x, 852);   // 851.5
    EXPECT_EQ(mark_centre({0, 0.5}, 1).y, 850);   // row 849.5
    EXPECT_EQ(mark_centre({0, -1.5}, 1).y, 852);  // row 851.5
    EXPECT_EQ(mark_centre({1, 1}, 30), cv::Point(880, 820));
    EXPECT_EQ(mark_centre({0, -28.3}, 30).y, 1699);
}

TEST_F(ShotMarks, one_shot_is_a_red_disk_of_the_calibre_on_the_same_raster) {
    const uchar* data = raster.data;
    cv::Mat& out = draw_shots({{0, 0}}, raster, 30, calibre, {1}, false);
    EXPECT_EQ(&out, &raster);
    EXPECT_EQ(out.data, data);
    EXPECT_EQ(pixel(raster, 850, 850), red);
    EXPECT_EQ(pixel(raster, 850 + 68, 850), red);
    EXPECT_EQ(pixel(raster, 850, 850 - 68), red);
    EXPECT_EQ(pixel(raster, 850 + 69, 850), face::palette::black);  // the face shows beyond
}

TEST_F(ShotMarks, newest_is_red_over_older_green_and_turns_green_when_a_shot_follows) {
    // Shot A at (-2, 0) then B at (0, 0): overlapping disks.
    ShotList shots = add_shot({}, {-2, 0});
    shots = add_shot(shots, {0, 0});
    draw_shots(shots, raster, 30, calibre, {1, 1}, false);
    EXPECT_EQ(pixel(raster, 850 - 60 - 60, 850), green);  // A only
    EXPECT_EQ(pixel(raster, 850 - 30, 850), red);         // overlap: B on top
    EXPECT_EQ(pixel(raster, 850 + 60, 850), red);         // B only

    shots = add_shot(shots, {3, 0});  // C; the marks of the first call stay and are repainted
    draw_shots(shots, raster, 30, calibre, {1, 1, 1}, false);
    EXPECT_EQ(pixel(raster, 850 + 15, 850), green);     // B, now older
    EXPECT_EQ(pixel(raster, 850 + 90 + 60, 850), red);  // C
}

TEST_F(ShotMarks, numbers_stand_left_of_and_below_each_centre_oldest_first_in_the_list) {
    const ShotList shots{{5, 0}, {-5, 0}};  // newest at column 1000, older at 700
    draw_shots(shots, raster, 30, calibre, {1, 2}, true);

    // Reference glyphs drawn alone, so that "1" and "2" cannot be mistaken for each other.
    auto white_pixels_of = [](const std::string& text) {
        cv::Mat ref(40, 40, CV_8UC3, cv::Scalar(0, 0, 0));
        cv::putText(ref, text, {5, 30}, cv::FONT_HERSHEY_SIMPLEX, 1.0, cv::Scalar(255, 255, 255), 2,
                    cv::LINE_AA);
        return count_in_text_box(ref, 5, 30, white);
    };
    EXPECT_EQ(count_in_text_box(raster, 1000 - 10, 850 + 10, white), white_pixels_of("2"));
    EXPECT_EQ(count_in_text_box(raster, 700 - 10, 850 + 10, white), white_pixels_of("1"));
    EXPECT_NE(white_pixels_of("1"), white_pixels_of("2"));
}

TEST_F(ShotMarks, without_the_flag_or_without_an_entry_no_number_is_drawn) {
    cv::Mat plain = raster.clone();
    draw_shots({{1, 0}}, plain, 30, calibre, {7}, false);
    EXPECT_EQ(count_in_text_box(plain, 870, 860, white), 0);

    // Three shots, one number: it belongs to the oldest shot; the two newer carry none.
    const ShotList shots{{10, 0}, {5, 0}, {0, 0}};
    draw_shots(shots, raster, 30, calibre, {4}, true);
    EXPECT_GT(count_in_text_box(raster, 840, 860, white), 15);  // oldest, at (0, 0)
    EXPECT_EQ(count_in_text_box(raster, 850 + 150 - 10, 860, white), 0);
    EXPECT_EQ(count_in_text_box(raster, 850 + 300 - 10, 860, white), 0);
}

TEST_F(ShotMarks, marks_off_the_raster_are_clipped_without_failing) {
    draw_shots({{30, 0}}, raster, 30, calibre, {1}, false);  // centre column 1750
    EXPECT_EQ(pixel(raster, 1682, 850), red);
    EXPECT_EQ(pixel(raster, 1699, 850), red);
    EXPECT_NE(pixel(raster, 1681, 850), red);

    // Centre column -68.4 is drawn at -68: the disk's edge reaches column 0.
    draw_shots({{(-68.4 - 850) / 30, 0}}, raster, 30, calibre, {1}, false);
    EXPECT_EQ(pixel(raster, 0, 850), red);

    const cv::Mat before = raster.clone();
    draw_shots({{1e12, -1e12}, {std::nan(""), 0}}, raster, 30, calibre, {1, 1}, true);
    draw_meas_shots({{-1e12, 0}}, raster, 30, calibre);
    EXPECT_EQ(cv::norm(raster, before, cv::NORM_INF), 0.0);
}

TEST_F(ShotMarks, an_empty_shot_list_leaves_the_raster_as_it_was) {
    const cv::Mat before = raster.clone();
    EXPECT_EQ(&draw_shots({}, raster, 30, calibre, {}, true), &raster);
    EXPECT_EQ(&draw_meas_shots({}, raster, 30, calibre), &raster);
    EXPECT_EQ(cv::norm(raster, before, cv::NORM_INF), 0.0);
}

TEST_F(ShotMarks, measured_shots_are_all_green_and_unnumbered) {
    draw_meas_shots({{3, 0}, {-3, 0}}, raster, 30, calibre);
    EXPECT_EQ(pixel(raster, 850 + 90, 850), green);
    EXPECT_EQ(pixel(raster, 850 - 90, 850), green);
    EXPECT_EQ(count_in_text_box(raster, 930, 860, white), 0);
}

TEST(Sighter, upper_left_half_black_lower_right_grey) {
    const cv::Mat mark = draw_sighter();
    ASSERT_EQ(mark.rows, 150);
    ASSERT_EQ(mark.cols, 150);
    ASSERT_EQ(mark.type(), CV_8UC3);
    EXPECT_EQ(pixel(mark, 0, 0), face::palette::black);
    EXPECT_EQ(pixel(mark, 100, 10), face::palette::black);
    EXPECT_EQ(pixel(mark, 149, 149), face::palette::background);
    EXPECT_EQ(pixel(mark, 10, 100), face::palette::black);
    EXPECT_EQ(pixel(mark, 120, 100), face::palette::background);
}

TEST(ShotList, add_shot_puts_the_new_shot_first_and_leaves_the_given_list) {
    const ShotList one = add_shot({}, {1, 2});
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one[0], (std::array<double, 2>{1, 2}));

    const ShotList three{{3, 3}, {2, 2}, {1, 1}};
    const ShotList four = add_shot(three, {4, 4});
    EXPECT_EQ(four, (ShotList{{4, 4}, {3, 3}, {2, 2}, {1, 1}}));
    EXPECT_EQ(three.size(), 3u);
}

}  // namespace
}  // namespace halvik
