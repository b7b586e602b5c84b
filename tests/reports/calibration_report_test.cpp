/*
 * Prints calibration pages with print_shots and checks them in two ways: the words and numbers at
 * their places in the PDF, and the drawn lines by the darkest pixel near a point of the rendered
 * page. One page is the empty printer test with its measuring frame; the others carry shot
 * positions, with or without a reference group, and printer factors. Text places are in points,
 * while the frame and the shots are given in millimetres and converted with mm().
 */
#include "reports/calibration_report.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "report_fixtures.h"
#include "reports/pdf_document.h"
#include "support/pdf_probe.h"
#include "support/temp_data_dir.h"

namespace halvik {
namespace {

using ::testing::ElementsAre;
using testing::PdfProbe;
using testing::RecordingOpener;
using testing::RenderedPage;

// Grey level from 0 for black to 255 for white: a line must come out below it, and empty paper is
// expected well above.
constexpr int kDark = 128;

// The directory comes before the file path that is built from it.
class CalibrationReportTest : public ::testing::Test {
  protected:
    halvik::testing::TempDataDir dir;
    std::filesystem::path file = dir.root() / "cal_report.pdf";
    RecordingOpener opener;
};

TEST_F(CalibrationReportTest, printer_test_page_has_the_bare_frame_and_headings) {
    ASSERT_TRUE(print_shots(printer_test_page(), file, opener));
    EXPECT_THAT(opener.opened, ElementsAre(file));
    PdfProbe pdf(file);
    EXPECT_EQ(pdf.line_at(1, 800), "printer calibration");
    EXPECT_NEAR(pdf.find(1, "printer")->x, 20, 0.2);
    EXPECT_EQ(pdf.line_at(1, 130), "Rectangle is 140mmx140mm, scale is 1");
    EXPECT_EQ(pdf.line_at(1, 115), "Printer scaling:x=1.000000 y=1.000000");
    EXPECT_EQ(pdf.line_at(1, 550), "Dist from center (mm)");
    EXPECT_EQ(pdf.line_at(1, 535), "EST REF ERR");
    EXPECT_NEAR(pdf.find(1, "EST")->x, 445, 0.2);
    EXPECT_EQ(pdf.line_at(1, 760), "");  // no table
    EXPECT_EQ(pdf.line_at(1, 90), "");   // no self deviation
    EXPECT_EQ(pdf.line_at(1, 520), "");

    // The 140 mm box that the printer calibration measures.
    RenderedPage page(file, 1, 144);
    // The frame is centred at 75, 130 mm and reaches 70 mm to each side, which puts its edges at 5
    // and 145 across and at 60 and 200 up.
    EXPECT_LT(page.darkest_near(mm(5), mm(130), 0.5), kDark);
    EXPECT_LT(page.darkest_near(mm(145), mm(130), 0.5), kDark);
    EXPECT_LT(page.darkest_near(mm(75), mm(60), 0.5), kDark);
    EXPECT_LT(page.darkest_near(mm(75), mm(200), 0.5), kDark);
    EXPECT_GT(page.darkest_near(mm(75), mm(130), 20), 250);  // nothing inside
}

TEST_F(CalibrationReportTest, calibration_report_tables_the_centred_group_against_its_reference) {
    ShotPrintData data;
    data.title = "Calibration report";
    // Numbered from the back: #1 is (0, 0), #2 is (30, 0) and #3 is (0, 40). That gives the
    // distances 30, 40 and 50 of the table.
    data.positions = {{0, 40}, {30, 0}, {0, 0}};  // reversed on the page
    data.reference = {{0, 40.5}, {30, 0}, {0, 0}};
    data.self_deviation = 0.123;
    data.X_scale = 1.0;
    data.Y_scale = 1.0;
    ASSERT_TRUE(print_shots(data, file, opener));
    PdfProbe pdf(file);
    EXPECT_EQ(pdf.line_at(1, 760), "Distances between shots");
    EXPECT_EQ(pdf.line_at(1, 730), "1 2 3");
    // Columns are 65 points apart from x = 90, so the third stands at 220. The row numbers stand
    // at 25, and rows follow each other 18 points down.
    EXPECT_NEAR(pdf.find_on_line(1, "3", 730)->x, 90 + 65 * 2, 0.2);
    EXPECT_NEAR(pdf.find_on_line(1, "3", 676)->x, 25, 0.2);
    EXPECT_EQ(pdf.line_at(1, 712), "1 0.0 30.0 40.0");
    EXPECT_EQ(pdf.line_at(1, 694), "2 30.0 0.0 50.0");
    EXPECT_EQ(pdf.line_at(1, 676), "3 40.0 50.0 0.0");
    EXPECT_NEAR(pdf.find_on_line(1, "50.0", 694)->x, 90 + 65 * 2, 0.2);
    EXPECT_NEAR(pdf.find_on_line(1, "50.0", 676)->x, 90 + 65 * 1, 0.2);

    // Distances from the group's mean, the reference's own, and their difference.
    EXPECT_EQ(pdf.line_at(1, 520), "#1 16.67 16.8 0.13");
    EXPECT_EQ(pdf.line_at(1, 505), "#2 24.04 24.13 0.09");
    EXPECT_EQ(pdf.line_at(1, 490), "#3 28.48 28.79 0.31");
    for (const auto& [text, x] :
         {std::pair{"#1", 430.0}, {"16.67", 445.0}, {"16.8", 495.0}, {"0.13", 540.0}}) {
        EXPECT_NEAR(pdf.find(1, text)->x, x, 0.2) << text;
    }
    EXPECT_EQ(pdf.line_at(1, 90), "Average self deviation (mm) 0.12");

    RenderedPage page(file, 1, 72);
    // Grid of n + 2 lines each way, 65 points wide cells.
    for (int k = 0; k <= 4; ++k) {
        // Three shots need five lines each way: one heading and three rows make four cells. A
        // sixth row line would be at 653, where the paper must be blank.
        EXPECT_LT(page.darkest_near(150, 743 - 18.0 * k, 0.6), kDark) << "row line " << k;
        EXPECT_LT(page.darkest_near(20 + 65.0 * k, 700, 0.6), kDark) << "column line " << k;
    }
    EXPECT_GT(page.darkest_near(150, 743 - 18.0 * 5, 0.6), 200);
    EXPECT_GT(page.darkest_near(285, 740, 0.6), 200);  // rows end at 20 + 65 * 4
    // The first shot (0, 0) lies 10 mm left of and 13.3 mm below the mean: a 1 mm circle.
    EXPECT_LT(page.darkest_near(mm(65 + 1), mm(130 - 40.0 / 3), 0.6), kDark);
}

TEST_F(CalibrationReportTest, a_group_wider_than_140_mm_is_reduced_and_printer_factors_apply) {
    ShotPrintData data;
    data.title = "Calibration report";
    data.positions = {{290, 0}, {0, 0}};
    data.X_scale = 1.05;
    data.Y_scale = 0.98;
    ASSERT_TRUE(print_shots(data, file, opener));
    PdfProbe pdf(file);
    // The shots lie 145 mm on either side of their mean, more than the frame's 70, so the drawing
    // is halved. The distances in the table and the list stay in true millimetres.
    EXPECT_EQ(pdf.line_at(1, 130), "Rectangle is 140mmx140mm, scale is 2");
    EXPECT_EQ(pdf.line_at(1, 115), "Printer scaling:x=1.050000 y=0.980000");
    EXPECT_EQ(pdf.line_at(1, 712), "1 0.0 290.0");
    // No reference was given, so the line ends after the estimate.
    EXPECT_EQ(pdf.line_at(1, 520), "#1 145.0");
    RenderedPage page(file, 1, 144);
    // The frame at the printer factors; the second shot at +145 mm / 2 from the centre.
    EXPECT_LT(page.darkest_near(mm(75 + 70 * 1.05), mm(130), 0.5), kDark);
    EXPECT_LT(page.darkest_near(mm(75), mm(130 + 70 * 0.98), 0.5), kDark);
    // 145 / 2 = 72.5 mm, stretched by 1.05 to 76.1; the extra 1 is the radius of the circle, whose
    // right edge is sampled.
    EXPECT_LT(page.darkest_near(mm(75 + 72.5 * 1.05 + 1), mm(130), 0.5), kDark);
}

TEST_F(CalibrationReportTest, an_unwritable_file_gives_no_report) {
    EXPECT_FALSE(print_shots(printer_test_page(), dir.root() / "gone" / "cal.pdf", opener));
    EXPECT_TRUE(opener.opened.empty());
}

}  // namespace
}  // namespace halvik
