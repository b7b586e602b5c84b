// Score texts, inner tens, group statistics, the zoom crop and the histogram numbers.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "reports/group_stats.h"
#include "reports/histogram.h"
#include "reports/report_scores.h"
#include "reports/report_text.h"
#include "reports/shots_report.h"

namespace halvik {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

TEST(ReportText, numbers_are_written_as_their_shortest_decimal_text) {
    const std::vector<std::pair<double, std::string>> decimal = {
        {10.4, "10.4"}, {9.0, "9.0"}, {0.0, "0.0"}, {10.9, "10.9"}, {30.2, "30.2"}};
    for (const auto& [value, text] : decimal) EXPECT_EQ(decimal_text(value), text);

    const std::vector<std::tuple<double, int, std::string>> rounded = {
        {3.14159, 2, "3.14"}, {3.5, 2, "3.5"},    {-2.005, 2, "-2.0"},  // -2.005 is below the half
        {2.675, 2, "2.67"},   {98.44, 1, "98.4"}, {98.46, 1, "98.5"},
        {-0.001, 2, "0.0"},   {7.0, 1, "7.0"}};
    for (const auto& [value, places, text] : rounded) {
        EXPECT_EQ(rounded_text(value, places), text) << value;
    }
}

TEST(ReportScores, integer_scoring_writes_whole_scores_and_X_for_listed_inner_tens) {
    EXPECT_THAT(create_scores({10, 9, 10, 8, 10}, {3, 5}, false),
                ElementsAre("10", "9", "X", "8", "X"));
    // In decimal scoring the list of inner tens is not used.
    EXPECT_THAT(create_scores({10.4, 9.0, 10.9}, {1}, true), ElementsAre("10.4", "9.0", "10.9"));
    EXPECT_TRUE(create_scores({}, {1}, false).empty());
}

TEST(ReportScores, inner_tens_of_decimal_scoring_use_the_discipline_threshold) {
    const std::vector<double> scores = {10.1, 10.2, 10.3, 10.4, 10.5, 10.9, 9.9};
    const std::vector<std::pair<std::string, int>> cases = {
        {"airpistol", 3},    {"airrifle", 5},   {"50m_rifle", 4},  {"50m_3positions", 4},
        {"ilmaluodikko", 3}, {"10m_moving", 2}, {"50m_pistol", 0}, {"unknown", 0}};
    for (const auto& [discipline, count] : cases) {
        EXPECT_EQ(count_inner_tens(scores, discipline), count) << discipline;
    }
    // A score computed as a sum lands a hair below its one-decimal value and still counts.
    EXPECT_EQ(count_inner_tens({10.0 + 0.1 + 0.1}, "airrifle"), 1);
}

TEST(ReportScores, series_cut_ten_by_ten_in_firing_order) {
    std::vector<int> numbers(25);
    for (int i = 0; i < 25; ++i) numbers[i] = i + 1;
    EXPECT_EQ(series_count(0), 0);
    EXPECT_EQ(series_count(10), 1);
    EXPECT_EQ(series_count(25), 3);
    EXPECT_THAT(series_part(numbers, 1),
                ElementsAreArray({11, 12, 13, 14, 15, 16, 17, 18, 19, 20}));
    EXPECT_THAT(series_part(numbers, 2), ElementsAre(21, 22, 23, 24, 25));
    EXPECT_TRUE(series_part(numbers, 3).empty());

    const ShotList newest_first = {{3, 3}, {2, 2}, {1, 1}};
    EXPECT_EQ(firing_order(newest_first), (ShotList{{1, 1}, {2, 2}, {3, 3}}));
    EXPECT_THAT(dists_from_center({{3, 4}, {0, -2}}), ElementsAre(5.0, 2.0));
}

TEST(GroupStats, group_size_runs_from_the_shot_farthest_from_the_centre) {
    struct Case {
        ShotList shots;
        double calibre;
        double size;
    };
    ShotList spread = {{-10, 0}, {10, 0}, {0, 12}};
    for (int i = 0; i < 10; ++i) spread.push_back({0, -5});
    const std::vector<Case> cases = {
        {{{-5, 0}, {5, 0}}, 4.5, 14.5},
        {{{3, 0}, {-3, 0}, {0, 4}, {0, -4}}, 4.5, 12.5},
        // (0, 12) is farthest from the centre; the shots 20 mm apart do not set the size.
        {spread, 5.6, 17 + 5.6},
        {{{2, 2}}, 4.5, 4.5},
        {{}, 4.5, 0},
    };
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(calc_group_size(c.shots, c.calibre), c.size);
}

TEST(GroupStats, distances_from_the_mean_and_their_confidence) {
    ShotList group = {{-5, 0}, {5, 0}};
    EXPECT_THAT(calc_dists(group), ElementsAre(5.0, 5.0));
    EXPECT_DOUBLE_EQ(population_deviation(calc_dists(group)), 0.0);

    ShotList off_centre = {{1, 1}, {3, 1}, {2, 4}};
    center_shots(off_centre);
    EXPECT_DOUBLE_EQ(off_centre[0][0], -1.0);
    EXPECT_DOUBLE_EQ(off_centre[0][1], -1.0);
    EXPECT_DOUBLE_EQ(off_centre[2][1], 2.0);

    const std::vector<double> scores = {10.0, 9.0, 8.0, 9.0};
    EXPECT_DOUBLE_EQ(mean_of(scores), 9.0);
    EXPECT_DOUBLE_EQ(population_deviation(scores), std::sqrt(0.5));  // divides by 4, not 3
    EXPECT_DOUBLE_EQ(confidence_half_width(std::sqrt(0.5), 4), 1.96 * std::sqrt(0.5) / 2);

    EXPECT_TRUE(all_at_one_point({{1, 2}, {1, 2}}));
    EXPECT_FALSE(all_at_one_point({{1, 2}, {1, 2.001}}));
}

TEST(GroupStats, reduction_factor_is_the_whole_part_above_the_frame) {
    EXPECT_EQ(reduction_factor(200, 190), 1);
    EXPECT_EQ(reduction_factor(379, 190), 1);
    EXPECT_EQ(reduction_factor(400, 190), 2);
    EXPECT_EQ(reduction_factor(190, 190), 1);
    EXPECT_EQ(reduction_factor(150, 140), 1);
    EXPECT_EQ(reduction_factor(290, 140), 2);
    EXPECT_DOUBLE_EQ(bounding_diagonal({{0, 0}, {30, 40}, {10, 10}}), 50.0);
}

TEST(ZoomImage, crops_the_centre_of_the_face_and_enlarges_it_to_680_pixels) {
    // Every pixel carries its own column and row (in half-steps from 600), so the crop can be
    // read back.
    const auto code = [](int at) {
        return static_cast<uchar>((std::clamp(at, 600, 1110) - 600) / 2);
    };
    cv::Mat picture(1700, 1700, CV_8UC3);
    for (int row = 0; row < 1700; ++row) {
        for (int column = 0; column < 1700; ++column) {
            picture.at<cv::Vec3b>(row, column) = cv::Vec3b(code(column), code(row), 255);
        }
    }
    const cv::Mat zoomed = zoom_image(picture, 3.5);
    ASSERT_EQ(zoomed.size(), cv::Size(680, 680));
    EXPECT_EQ(zoomed.type(), CV_8UC3);
    // The crop runs from 607 to 1093 (exclusive), 486 pixels enlarged 1.4 times.
    EXPECT_NEAR(zoomed.at<cv::Vec3b>(0, 0)[0], code(607), 1);
    EXPECT_NEAR(zoomed.at<cv::Vec3b>(0, 0)[1], code(607), 1);
    EXPECT_NEAR(zoomed.at<cv::Vec3b>(679, 679)[0], code(1092), 1);
    EXPECT_NEAR(zoomed.at<cv::Vec3b>(679, 679)[1], code(1092), 1);
    EXPECT_NEAR(zoomed.at<cv::Vec3b>(340, 0)[1], code(850), 1);

    // The crop follows the width of the non-black part, counted from the picture's corner.
    cv::Mat framed(1000, 1000, CV_8UC3, cv::Scalar(0, 0, 0));
    framed(cv::Rect(0, 0, 800, 800)).setTo(cv::Scalar(0, 0, 9));  // blue alone is not black
    framed.at<cv::Vec3b>(300, 300) = cv::Vec3b(200, 200, 200);    // inside the 800 crop at zoom 2
    const cv::Mat half = zoom_image(framed, 2.0);                 // 200 .. 600
    EXPECT_GT(half.at<cv::Vec3b>(170, 170)[0], 100);
}

TEST(Histogram, ten_bars_over_the_score_range_and_the_share_above_each_bin) {
    const std::vector<double> scores = {9.0, 9.6, 10.0, 10.0, 10.9};
    const HistogramChart chart = make_histogram(scores);
    ASSERT_EQ(chart.bar_edges.size(), 11U);
    EXPECT_DOUBLE_EQ(chart.bar_edges.front(), 9.0);
    EXPECT_DOUBLE_EQ(chart.bar_edges.back(), 10.9);
    // Bars 0.19 wide: 9.0 in bar 0, 9.6 in bar 3, 10.0 twice in bar 5 (9.95 .. 10.14), and 10.9
    // in the last bar, which holds its upper edge.
    EXPECT_THAT(chart.bar_counts, ElementsAre(1, 0, 0, 1, 0, 2, 0, 0, 0, 1));

    // Line bins of 0.2 from 8.9 to 10.9.
    ASSERT_EQ(chart.above.size(), 10U);
    EXPECT_DOUBLE_EQ(chart.above_from, 8.9);
    EXPECT_NEAR(chart.above[0][0], 9.1, 1e-9);
    EXPECT_NEAR(chart.above[0][1], 80.0, 1e-9);  // 9.0 is in the first bin
    EXPECT_NEAR(chart.above[2][1], 80.0, 1e-9);
    EXPECT_NEAR(chart.above[3][1], 60.0, 1e-9);  // 9.6 in the fourth (9.5 .. 9.7)
    EXPECT_NEAR(chart.above[5][1], 20.0, 1e-9);  // both 10.0 in the sixth
    EXPECT_NEAR(chart.above[9][0], 10.9, 1e-9);
    EXPECT_NEAR(chart.above[9][1], 0.0, 1e-9);

    const HistogramChart same = make_histogram({10.0, 10.0});
    EXPECT_DOUBLE_EQ(same.bar_edges.front(), 9.5);  // one point: a range of one around it
    EXPECT_EQ(same.bar_counts[5], 2);
    EXPECT_THROW(make_histogram({}), std::invalid_argument);
}

}  // namespace
}  // namespace halvik
