/*
 * Writes session reports into a temporary folder and checks the finished PDF: its text by height
 * on the page, its pictures by size, and its shot marks by the colour of rendered points. The
 * fixture supplies a uniform session, and a test changes just the scores, shots or discipline it
 * is about before calling make_report. Some tests write the same file twice, so a probe is made
 * after the call whose result it reads. The opener's record tells whether a report got as far as
 * being shown.
 */
#include "reports/session_report.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "faces/target_face.h"
#include "report_fixtures.h"
#include "support/console_capture.h"
#include "support/pdf_probe.h"
#include "support/temp_data_dir.h"

namespace halvik {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using testing::PdfProbe;
using testing::RecordingOpener;
using testing::RenderedPage;
using ::testing::StartsWith;

// GoogleTest builds a new fixture for each test, so the folder and the opener's record start
// empty.
class SessionReportTest : public ::testing::Test {
  protected:
    // `count` counted shots of airrifle in integer scoring, all at the centre and scoring 10.
    SessionReportData session(std::size_t count) const {
        SessionReportData data;
        data.discipline = "airrifle";
        data.shots = testing::shots_at(count, 0, 0);
        data.scores.assign(count, 10.0);
        data.shooter_name = "John Shooter";
        data.date = "17-Dec-2026";
        data.decimals = false;
        return data;
    }

    // Must stay above `file`, whose initialiser calls dir.root(): members are initialised in the
    // order they are declared.
    halvik::testing::TempDataDir dir;
    std::filesystem::path file = dir.root() / "report.pdf";
    RecordingOpener opener;
};

TEST_F(SessionReportTest, header_series_lines_and_pictures_of_25_shots_in_integer_scoring) {
    SessionReportData data = session(25);
    // Scores are indexed in firing order from 0, the inner tens numbered from 1: index 1 is the
    // second shot, index 14 the fifth of series 2, and {3} the third shot. The total is 250 - 1 -
    // 2 = 247 with one X.
    data.scores[1] = 9;  // series 1: 10 9 X 10 ...
    data.scores[14] = 8;
    data.inner_ten_list = {3};
    ASSERT_TRUE(make_report(data, file, opener));
    EXPECT_THAT(opener.opened, ElementsAre(file));

    PdfProbe pdf(file);
    EXPECT_EQ(pdf.pages(), 1);
    EXPECT_EQ(pdf.line_at(1, 800), "SHOOTING SESSION REPORT Date: 17-Dec-2026");
    EXPECT_NEAR(pdf.find(1, "Date:")->x, 300, 0.2);
    EXPECT_EQ(pdf.line_at(1, 770), "Shooter: John Shooter");
    EXPECT_EQ(pdf.line_at(1, 740), "Total score: 247-1X");

    EXPECT_EQ(pdf.line_at(1, 700), "Series 1: 10 9 X 10 10 10 10 10 10 10 99");
    EXPECT_EQ(pdf.line_at(1, 680), "Series 2: 10 10 10 10 8 10 10 10 10 10 98");
    EXPECT_EQ(pdf.line_at(1, 660), "Series 3: 10 10 10 10 10 50");
    EXPECT_EQ(pdf.line_at(1, 640), "");
    // Shots from x + 70, 40 apart; the total of a full series at x + 490, of five at x + 290.
    const auto x_of = [&](const std::string& text, double y) {
        // The height is part of the search because a sum such as 99 stands both on its score line
        // and under its picture. A missing word gives -1, which fails the comparison instead of
        // reading an empty optional.
        const auto word = pdf.find_on_line(1, text, y);
        return word ? word->x : -1.0;
    };
    EXPECT_NEAR(x_of("X", 700), 20 + 70 + 2 * 40, 0.2);
    EXPECT_NEAR(x_of("99", 700), 20 + 490, 0.2);
    EXPECT_NEAR(x_of("50", 660), 20 + 290, 0.2);

    // One picture per series, 160 points wide, labelled with its number and sum.
    EXPECT_EQ(pdf.line_at(1, 365), "Series 1 99 Series 2 98 Series 3 50");
    EXPECT_NEAR(x_of("99", 365), 20 + 130, 0.2);
    EXPECT_NEAR(x_of("50", 365), 350 + 130, 0.2);
    const auto pictures = pdf.pictures();
    ASSERT_EQ(pictures.size(), 3U);
    for (const auto& p : pictures) {
        EXPECT_EQ(p.width, 850);  // the 1700-pixel face at half, still above 300 per inch
        EXPECT_NEAR(p.x_ppi, 850 / (160 / 72.0), 1);
    }
}

TEST_F(SessionReportTest, each_picture_shows_the_marks_of_its_own_series) {
    // Series 1 at the centre, series 2 at (10, 10) mm, series 3 at (-10, 0) mm.
    SessionReportData data = session(0);
    // The joined list begins with the three shots of series 3. Cut into tens without being
    // reversed first, it would put those and seven shots at (10, 10) into picture 1, and the
    // probes below would fail.
    data.shots = testing::firing_series(
        {testing::shots_at(10, 0, 0), testing::shots_at(10, 10, 10), testing::shots_at(3, -10, 0)});
    data.scores.assign(23, 10.0);
    ASSERT_TRUE(make_report(data, file, opener));

    // Pixels per millimetre on the 1700-pixel face, whose centre is at pixel 850.
    const double scale = make_face("air_rifle_target")->scale;
    const auto on_picture = [&](double left, double bottom, double x_mm, double y_mm) {
        // Millimetres to pixels to page points: a centre shot in the first picture lands at 20 +
        // 850 / 1700 * 160 = 100 across and 360 + 80 = 440 up.
        return std::array<double, 2>{left + (850 + x_mm * scale) / 1700 * 160,
                                     bottom + (850 + y_mm * scale) / 1700 * 160};
    };
    RenderedPage page(file, 1, 72);
    struct Probe {
        double left;
        double x_mm, y_mm;
        bool green;
    };
    // Each picture is probed at its own group and at the place of another series' group, so a
    // picture that drew all the shots would fail too.
    for (const auto& p :
         {Probe{20, 0, 0, true}, Probe{20, 10, 10, false}, Probe{185, 10, 10, true},
          Probe{185, 0, 0, false}, Probe{350, -10, 0, true}, Probe{350, 10, 10, false}}) {
        const auto at = on_picture(p.left, 360, p.x_mm, p.y_mm);
        EXPECT_EQ(testing::is_mark_green(page.rgb_at(at[0], at[1])), p.green)
            << "picture at " << p.left << ", shot at (" << p.x_mm << ", " << p.y_mm << ")";
    }
}

TEST_F(SessionReportTest, nine_series_fill_a_page_and_the_tenth_starts_the_next) {
    // 85 shots make eight full series and one of five. The ninth score line is at 700 - 8 * 20 =
    // 540.
    ASSERT_TRUE(make_report(session(85), file, opener));
    PdfProbe full(file);
    EXPECT_EQ(full.pages(), 1);
    EXPECT_THAT(full.line_at(1, 540), StartsWith("Series 9: 10 10 10 10 10 50"));
    EXPECT_THAT(full.line_at(1, 35), "Series 7 100 Series 8 100 Series 9 50");  // third row
    EXPECT_EQ(full.pictures().size(), 9U);

    // 91 shots leave a single one for series 10, so "10 10" on its score line is that shot
    // followed by the sum.
    ASSERT_TRUE(make_report(session(91), file, opener));
    PdfProbe two(file);
    EXPECT_EQ(two.pages(), 2);
    EXPECT_EQ(two.line_at(2, 700), "Series 10: 10 10");
    EXPECT_EQ(two.line_at(2, 365), "Series 10 10");  // first row of the new page
    EXPECT_EQ(two.line_at(2, 800), "");              // the header is on page 1 only
    EXPECT_EQ(two.pictures().back().page, 2);
}

TEST_F(SessionReportTest, decimal_scoring_totals_with_whole_points_and_inner_tens) {
    SessionReportData data = session(3);
    data.decimals = true;
    // Whole points are cut shot by shot, 10 + 10 + 9 = 29, not taken from the sum of 30.2. For
    // airrifle 10.2 counts as an inner ten and 10.1 does not, hence 1X without any list of inner
    // tens.
    data.scores = {10.2, 10.1, 9.9};
    ASSERT_TRUE(make_report(data, file, opener));
    PdfProbe pdf(file);
    EXPECT_EQ(pdf.line_at(1, 740), "Total score: 30.2 (29-1X)");
    EXPECT_EQ(pdf.line_at(1, 700), "Series 1: 10.2 10.1 9.9 30.2");
    EXPECT_EQ(pdf.line_at(1, 365), "Series 1 30.2");
}

TEST_F(SessionReportTest, a_discipline_outside_the_report_list_gets_its_catalogue_face) {
    SessionReportData data = session(2);
    data.discipline = "slovak_junior";
    ASSERT_TRUE(make_report(data, file, opener));
    EXPECT_EQ(PdfProbe(file).pictures().size(), 1U);
}

TEST_F(SessionReportTest, no_report_without_shots_for_an_unknown_discipline_or_an_unwritable_file) {
    // Has to exist before the calls, as it can hold only what is printed during its lifetime.
    halvik::testing::ConsoleCapture console;
    EXPECT_FALSE(make_report(session(0), file, opener));
    EXPECT_FALSE(std::filesystem::exists(file));

    SessionReportData unknown = session(3);
    unknown.discipline = "darts";
    EXPECT_FALSE(make_report(unknown, file, opener));
    EXPECT_FALSE(std::filesystem::exists(file));

    // The parent folder does not exist, so the file cannot be created there.
    const auto nowhere = dir.root() / "missing" / "report.pdf";
    EXPECT_FALSE(make_report(session(3), nowhere, opener));
    EXPECT_FALSE(std::filesystem::exists(nowhere));
    EXPECT_TRUE(console.contains("Report not written"));
    // Covers all three refusals: a report that was not written must not be handed to the opener.
    EXPECT_TRUE(opener.opened.empty());
}

}  // namespace
}  // namespace halvik
