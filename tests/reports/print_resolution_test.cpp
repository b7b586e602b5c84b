// Pictures shrink to the resolution they are printed at: by a whole factor, never below 300
// pixels per inch, averaging the pixels they drop.

#include "reports/print_resolution.h"

#include <gtest/gtest.h>

namespace halvik::testing {
namespace {

TEST(PrintResolution, shrinks_by_the_largest_whole_factor_that_keeps_300_per_inch) {
    const struct {
        const char* what;
        int cols, rows;
        double width_pt, height_pt;
        int expected_cols, expected_rows;
    } cases[] = {
        {"a face into a session report's 160 points", 1700, 1700, 160, 160, 850, 850},
        {"the coarser side sets the factor", 1700, 1700, 200, 100, 850, 850},
        {"a finer raster, shrunk further", 4000, 4000, 160, 160, 800, 800},
        {"less than twice as fine: as it is", 680, 680, 200, 200, 680, 680},
        {"coarser than the print: as it is", 60, 40, 120, 80, 60, 40},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const cv::Mat raster(c.rows, c.cols, CV_8UC3, cv::Scalar(1, 2, 3));
        const cv::Mat printed = at_print_resolution(raster, c.width_pt, c.height_pt);
        EXPECT_EQ(printed.cols, c.expected_cols);
        EXPECT_EQ(printed.rows, c.expected_rows);
        EXPECT_GE(printed.cols / (c.width_pt / 72), std::min(300.0, c.cols / (c.width_pt / 72)));
        EXPECT_EQ(printed.type(), CV_8UC3);
        EXPECT_EQ(printed.at<cv::Vec3b>(0, 0), cv::Vec3b(1, 2, 3));
    }
}

// Picking every other pixel would leave a fine pattern all black or all white; the average
// keeps its grey, and a plain area keeps its colour to the edge.
TEST(PrintResolution, each_new_pixel_is_the_average_of_those_it_covers) {
    cv::Mat raster(1400, 1400, CV_8UC3, cv::Scalar(0, 0, 0));
    for (int row = 0; row < 700; ++row) {
        for (int col = (row % 2); col < 1400; col += 2) {
            raster.at<cv::Vec3b>(row, col) = cv::Vec3b(255, 255, 255);
        }
    }
    raster.rowRange(700, 1400).setTo(cv::Scalar(0, 200, 0));

    const cv::Mat printed = at_print_resolution(raster, 160, 160);

    ASSERT_EQ(printed.cols, 700);
    for (const cv::Point at : {cv::Point(0, 0), cv::Point(350, 100), cv::Point(699, 349)}) {
        const cv::Vec3b grey = printed.at<cv::Vec3b>(at);
        EXPECT_NEAR(grey[0], 128, 1) << at;
        EXPECT_EQ(grey[0], grey[2]) << at;
    }
    EXPECT_EQ(printed.at<cv::Vec3b>(350, 0), cv::Vec3b(0, 200, 0));
    EXPECT_EQ(printed.at<cv::Vec3b>(699, 699), cv::Vec3b(0, 200, 0));
}

}  // namespace
}  // namespace halvik::testing
