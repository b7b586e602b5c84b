/*
 * Prints shot lists to a PDF and checks the table as text and the drawing as rendered pixels.
 * Shots go in newest first and scores in firing order, so the expected rows also prove that the
 * two are paired correctly. Positions in the drawing are computed in millimetres from the frame's
 * centre at (105, 120) and turned into page points by mm(). Tests that look at the drawing render
 * the page after print_shots_report has finished the file.
 */
#include "reports/shots_report.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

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

class ShotsReportTest : public ::testing::Test {
  protected:
    halvik::testing::TempDataDir dir;
    std::filesystem::path file = dir.root() / "shots.pdf";
    RecordingOpener opener;
    const std::string title = "Shots Report - John Shooter, airrifle, 17-Dec-2026";
};

// Below this level a spot counts as drawn; blank paper is expected above 200 or 250. A level in
// between fails both kinds of check.
constexpr int kDark = 128;

TEST_F(ShotsReportTest, three_shots_give_a_table_of_three_rows_in_firing_order) {
    // Firing order is the reverse, so 10.4 goes with (1, 2), at a distance of sqrt(5) = 2.2.
    // Coordinates keep up to two decimals (-3.456 becomes -3.46), distances one.
    const ShotList newest_first = {{10, -12}, {-3.456, 4}, {1, 2}};
    ASSERT_TRUE(
        print_shots_report(title, {10.4, 9.8, 10.1}, newest_first, file, 1.0, 1.0, 4.5, opener));
    EXPECT_THAT(opener.opened, ElementsAre(file));
    PdfProbe pdf(file);
    EXPECT_EQ(pdf.pages(), 1);
    EXPECT_EQ(pdf.line_at(1, 800), title);
    EXPECT_NEAR(pdf.find(1, "Shots")->x, 25, 0.2);
    EXPECT_EQ(pdf.line_at(1, 760), "Coordinates and distances from center (mm)");
    EXPECT_EQ(pdf.line_at(1, 730), "value X Y distance");
    EXPECT_EQ(pdf.line_at(1, 712), "1 10.4 1.0 2.0 2.2");
    EXPECT_EQ(pdf.line_at(1, 694), "2 9.8 -3.46 4.0 5.3");
    EXPECT_EQ(pdf.line_at(1, 676), "3 10.1 10.0 -12.0 15.6");
    EXPECT_EQ(pdf.line_at(1, 658), "");
    // The text of each column starts 5 points right of its vertical line: lines at 25, 95, 165,
    // 235 and 305, text at 30, 100, 170, 240 and 310.
    for (const auto& [text, x] : {std::pair{"10.4", 100.0},
                                  {"-3.46", 170.0},
                                  {"-12.0", 240.0},
                                  {"15.6", 310.0},
                                  {"3", 30.0}}) {
        ASSERT_TRUE(pdf.find(1, text)) << text;
        EXPECT_NEAR(pdf.find(1, text)->x, x, 0.2) << text;
    }
    EXPECT_EQ(pdf.line_at(1, 55), "Rectangle is 190mmx190mm, scale is 1");
    EXPECT_EQ(pdf.line_at(1, 40), "Printer scaling:x=1.000000 y=1.000000");

    // Grid: five horizontal lines (three rows plus the two of the heading) and six vertical
    // lines down to the last row.
    RenderedPage page(file, 1, 72);
    // The lines lie at 743, 725, 707, 689 and 671; a sixth at 653 would mean a row too many. At x
    // = 360 the probe is in the last column, to the right of its numbers.
    for (int k = 0; k < 5; ++k) EXPECT_LT(page.darkest_near(360, 743 - 18.0 * k, 0.6), kDark) << k;
    EXPECT_GT(page.darkest_near(360, 743 - 18.0 * 5, 0.6), 200);
    for (int k = 0; k < 6; ++k) EXPECT_LT(page.darkest_near(25 + 70.0 * k, 680, 0.6), kDark) << k;
    EXPECT_GT(page.darkest_near(25 + 70.0 * 6, 700, 0.6), 200);
    EXPECT_GT(page.darkest_near(25, 668, 0.6), 200);  // the verticals end at 725 - 18 * 3
}

TEST_F(ShotsReportTest,
       shots_frame_and_cross_are_printed_at_true_size_through_the_printer_factors) {
    // Unequal factors on either side of 1, so that swapping the axes or leaving a factor out moves
    // the drawing visibly.
    const double sx = 1.04, sy = 0.95;
    const ShotList shots = {{30, -40}};
    ASSERT_TRUE(print_shots_report(title, {8.1}, shots, file, sx, sy, 5.6, opener));
    PdfProbe pdf(file);
    EXPECT_EQ(pdf.line_at(1, 40), "Printer scaling:x=1.040000 y=0.950000");

    RenderedPage page(file, 1, 144);
    // The factors apply to the offset from the frame's centre, not to the centre itself: 30 * 1.04
    // + 105 = 136.2 mm across and -40 * 0.95 + 120 = 82 mm up. The radius is half the 5.6 mm
    // calibre.
    const double cx = mm(30 * sx + 105), cy = mm(-40 * sy + 120), r = mm(2.8);
    EXPECT_LT(page.darkest_near(cx + r, cy, 0.5), kDark) << "mark outline";
    EXPECT_LT(page.darkest_near(cx, cy - r, 0.5), kDark) << "mark outline";
    // The searched radius, 1.68 mm, stays clear of both the outline at 2.8 mm and the number,
    // which starts about 2.8 mm from the centre.
    EXPECT_GT(page.darkest_near(cx, cy, r * 0.6), 250) << "the mark is an open circle";
    // The shot's number beside its mark (the table has a "1" too).
    const auto numbers = pdf.find_all(1, "1");
    EXPECT_TRUE(std::any_of(numbers.begin(), numbers.end(), [&](const testing::PdfWord& w) {
        return std::abs(w.x - (cx + mm(2))) < 0.3 && std::abs(w.baseline - (cy + mm(2))) < 0.3;
    }));

    EXPECT_LT(page.darkest_near(mm(105 - 95 * sx), mm(120), 0.5), kDark) << "frame left";
    EXPECT_LT(page.darkest_near(mm(105 + 95 * sx), mm(120), 0.5), kDark) << "frame right";
    EXPECT_LT(page.darkest_near(mm(105), mm(120 + 95 * sy), 0.5), kDark) << "frame top";
    EXPECT_LT(page.darkest_near(mm(105), mm(120 - 95 * sy), 0.5), kDark) << "frame bottom";
    // With its factor the left side lies at 105 - 98.8 = 6.2 mm; a frame drawn without it would
    // show up here, at 10 mm.
    EXPECT_GT(page.darkest_near(mm(105 - 95), mm(120), 0.5), 200) << "frame scaled";
    EXPECT_LT(page.darkest_near(mm(109), mm(120), 0.5), kDark) << "cross";
    EXPECT_LT(page.darkest_near(mm(105), mm(116), 0.5), kDark) << "cross";
    // Dark at 4 mm from the centre and blank at 6 mm: the arms are about 5 mm long.
    EXPECT_GT(page.darkest_near(mm(111), mm(120), 0.5), 200) << "cross is 10 mm";
}

TEST_F(ShotsReportTest, a_group_wider_than_the_frame_is_reduced_by_a_whole_factor) {
    struct Case {
        ShotList shots;
        int factor;
    };
    // Diagonals of 200 mm and of 400 mm.
    for (const auto& c : {Case{{{-60, -80}, {60, 80}}, 1}, Case{{{-120, -160}, {120, 160}}, 2}}) {
        // The factor is the whole part of diagonal over frame side: 200 / 190 gives 1, so that
        // group is not reduced although it is wider than the frame, and 400 / 190 gives 2.
        ASSERT_TRUE(print_shots_report(title, {5, 5}, c.shots, file, 1.0, 1.0, 4.5, opener));
        PdfProbe pdf(file);
        EXPECT_EQ(pdf.line_at(1, 55),
                  "Rectangle is 190mmx190mm, scale is " + std::to_string(c.factor));
        // The table keeps the unscaled coordinates; the marks move by the factor.
        EXPECT_EQ(pdf.line_at(1, 712).substr(0, 6), "1 5.0 ");
        // The x of the upper shot, which is last in the list and therefore first in the table; had
        // the table been reduced as well, the second case would read 60.0 here.
        EXPECT_TRUE(pdf.find(1, c.factor == 1 ? "60.0" : "120.0"));
        RenderedPage page(file, 1, 72);
        // Both groups put their upper shot at (60, 80) mm once reduced.
        const double cx = mm(c.shots[1][0] / c.factor + 105);
        const double cy = mm(c.shots[1][1] / c.factor + 120);
        // The mark keeps its calibre when the group is reduced: in both cases its right edge is
        // 2.25 mm from the centre.
        EXPECT_LT(page.darkest_near(cx + mm(2.25), cy, 0.6), kDark) << c.factor;
    }
}

TEST_F(ShotsReportTest, five_shots_to_a_page) {
    ShotList shots;
    // Shot i lies at x = i and scores i, so number, score, X and distance agree in every row, and
    // a slip in order or at the page break shows at once.
    for (int i = 7; i >= 1; --i) shots.push_back({double(i), 0});  // newest first
    ASSERT_TRUE(
        print_shots_report(title, {1, 2, 3, 4, 5, 6, 7}, shots, file, 1.0, 1.0, 4.5, opener));
    PdfProbe pdf(file);
    EXPECT_EQ(pdf.pages(), 2);
    EXPECT_EQ(pdf.line_at(1, 712 - 18 * 4), "5 5.0 5.0 0.0 5.0");
    EXPECT_EQ(pdf.line_at(2, 800), title);
    EXPECT_EQ(pdf.line_at(2, 712), "6 6.0 6.0 0.0 6.0");
    EXPECT_EQ(pdf.line_at(2, 694), "7 7.0 7.0 0.0 7.0");
    EXPECT_EQ(pdf.line_at(2, 676), "");
    // The grid keeps five rows on the shorter last page.
    RenderedPage page(file, 2, 72);
    // The bottom line of a five-row grid, 743 - 18 * 6 = 635. A report of three shots in all has a
    // grid of just three rows.
    EXPECT_LT(page.darkest_near(360, 743 - 18.0 * 6, 0.6), kDark);
    // Two pages are still one file, opened once.
    EXPECT_EQ(opener.opened.size(), 1U);
}

TEST_F(ShotsReportTest, no_report_without_shots) {
    EXPECT_FALSE(print_shots_report(title, {}, {}, file, 1.0, 1.0, 4.5, opener));
    EXPECT_FALSE(std::filesystem::exists(file));
    EXPECT_TRUE(opener.opened.empty());
}

}  // namespace
}  // namespace halvik
