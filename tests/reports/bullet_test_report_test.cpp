#include "reports/bullet_test_report.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <cstdlib>

#include "report_fixtures.h"
#include "support/console_capture.h"
#include "support/pdf_probe.h"
#include "support/temp_data_dir.h"

namespace halvik {
namespace {

using ::testing::ElementsAre;
using testing::PdfProbe;
using testing::RecordingOpener;
using testing::RenderedPage;

// Hands back a plain picture of one colour and keeps what it was asked to draw.
class FlatHistogram final : public HistogramRenderer {
  public:
    // The picture has exactly the size asked for, so the width found in the PDF is the one the
    // report requested. Its single colour is what the layout test looks for on the page.
    std::vector<std::uint8_t> render_png(const HistogramChart& chart, int width,
                                         int height) override {
        charts.push_back(chart);
        QImage image(width, height, QImage::Format_RGB888);
        image.fill(QColor(90, 60, 200));
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
    }
    std::vector<HistogramChart> charts;
};

class BulletTestReportTest : public ::testing::Test {
  protected:
    // Builds an air rifle report, with one score for each shot. The discipline matters to the
    // expected numbers, as its calibre of 4.5 mm is part of the group size.
    BulletTestReportData group(ShotList shots, std::vector<double> scores) const {
        BulletTestReportData data;
        data.discipline = "airrifle";
        data.shots = std::move(shots);
        data.scores = std::move(scores);
        data.comment = "RWS R10 lot 4471";
        data.date = "17-Dec-2026";
        return data;
    }

    // Declared before file, whose path is made from it.
    halvik::testing::TempDataDir dir;
    std::filesystem::path file = dir.root() / "ammo.pdf";
    RecordingOpener opener;
    FlatHistogram histogram;
};

TEST_F(BulletTestReportTest, heading_statistics_and_score_line_of_a_two_shot_group) {
    ASSERT_TRUE(
        make_bullet_test_report(group({{-5, 0}, {5, 0}}, {10.0, 9.0}), file, histogram, opener));
    EXPECT_THAT(opener.opened, ElementsAre(file));
    PdfProbe pdf(file);
    EXPECT_EQ(pdf.pages(), 1);
    EXPECT_EQ(pdf.line_at(1, 800), "AMMUNITION TEST REPORT Date: 17-Dec-2026");
    EXPECT_NEAR(pdf.find(1, "Date:")->x, 300, 0.2);
    EXPECT_EQ(pdf.line_at(1, 780), "airrifle");
    EXPECT_EQ(pdf.line_at(1, 730), "Comment:");
    EXPECT_EQ(pdf.line_at(1, 690), "RWS R10 lot 4471");
    // The centres are 10 mm apart, and half a calibre on each side adds 4.5.
    EXPECT_EQ(pdf.line_at(1, 650), "Group size: 14.50mm (edge to edge)");
    // Both shots lie 5 mm from the mean point, so the distances do not vary and the interval is
    // zero.
    EXPECT_EQ(pdf.line_at(1, 630), "Avg dist: 5.00mm (95% confidence:+/- 0.00)");
    // Mean 9.5, deviation 0.5 (population form): 1.96 * 0.5 / sqrt(2) = 0.69.
    EXPECT_EQ(pdf.line_at(1, 610), "Avg score: 9.50 (95% confidence:+/- 0.69)");
    EXPECT_NEAR(pdf.find(1, "Group")->x, 20, 0.2);
    // The last number on the line is the sum of the series.
    EXPECT_EQ(pdf.line_at(1, 550), "Series 1: 10.0 9.0 19.0");
}

TEST_F(BulletTestReportTest, score_lines_are_decimal_from_550_down_whatever_the_scoring_mode) {
    ShotList shots;
    std::vector<double> scores;
    for (int i = 0; i < 25; ++i) {
        shots.push_back({0.1 * i - 1.2, 0.05 * i});
        // Even indices score 10 and odd ones 9, which makes 13 tens and 12 nines over 25 shots.
        scores.push_back(i % 2 == 0 ? 10.0 : 9.0);
    }
    BulletTestReportData data = group(shots, scores);
    data.decimals = false;
    data.inner_ten_list = {1};  // not written as "X": the report is always decimal
    ASSERT_TRUE(make_bullet_test_report(data, file, histogram, opener));
    PdfProbe pdf(file);
    // Ten shots fill a line: 5 * 10 + 5 * 9 = 95. The third line holds the remaining five, 10 + 9
    // + 10 + 9 + 10 = 48, and nothing follows it.
    EXPECT_EQ(pdf.line_at(1, 550), "Series 1: 10.0 9.0 10.0 9.0 10.0 9.0 10.0 9.0 10.0 9.0 95.0");
    EXPECT_EQ(pdf.line_at(1, 530).substr(0, 10), "Series 2: ");
    EXPECT_EQ(pdf.line_at(1, 510), "Series 3: 10.0 9.0 10.0 9.0 10.0 48.0");
    EXPECT_EQ(pdf.line_at(1, 490), "");
    ASSERT_EQ(histogram.charts.size(), 1U);
    EXPECT_EQ(histogram.charts[0].bar_counts.front(), 12);  // the 9.0 scores
    EXPECT_EQ(histogram.charts[0].bar_counts.back(), 13);
}

TEST_F(BulletTestReportTest, the_zoomed_group_and_the_histogram_are_placed_on_the_page) {
    ASSERT_TRUE(make_bullet_test_report(group({{-0.5, 0}, {0.5, 0}, {0, 0.4}}, {10.6, 10.5, 10.7}),
                                        file, histogram, opener));
    PdfProbe pdf(file);
    const auto pictures = pdf.pictures();
    ASSERT_EQ(pictures.size(), 2U);
    EXPECT_EQ(pictures[0].width, 680);  // the group, 680 pixels into 200 points
    // A point is 1/72 inch, so 680 pixels over 200 points come to about 245 per inch.
    EXPECT_NEAR(pictures[0].x_ppi, 680 / (200 / 72.0), 1);
    EXPECT_NEAR(pictures[1].x_ppi, pictures[1].width / (260 / 72.0), 1);  // the chart

    // At 72 dots per inch one pixel is one point, so the positions below are page coordinates.
    RenderedPage page(file, 1, 72);
    EXPECT_TRUE(testing::is_mark_green(page.rgb_at(130, 300))) << "the group at the centre";
    // The group is 200 points wide around x = 130 and so begins at 30; 27 is just outside it.
    EXPECT_EQ(page.rgb_at(27, 300), (std::array<int, 3>{255, 255, 255}));
    const auto is_chart = [](const std::array<int, 3>& c) {  // within the rendering's rounding
        return std::abs(c[0] - 90) <= 2 && std::abs(c[1] - 60) <= 2 && std::abs(c[2] - 200) <= 2;
    };
    // The samples lie just inside two opposite corners of the 260 point chart, and the two white
    // ones below just outside its left and top edges.
    EXPECT_TRUE(is_chart(page.rgb_at(272, 177)));
    EXPECT_TRUE(is_chart(page.rgb_at(528, 433)));
    EXPECT_EQ(page.rgb_at(268, 300), (std::array<int, 3>{255, 255, 255}));
    EXPECT_EQ(page.rgb_at(400, 437), (std::array<int, 3>{255, 255, 255}));
}

TEST_F(BulletTestReportTest, a_discipline_outside_the_list_gets_its_catalogue_face) {
    BulletTestReportData data = group({{-10, 0}, {10, 0}}, {9.0, 9.0});
    data.discipline = "50m_pistol";  // calibre 5.6 in the catalogue
    ASSERT_TRUE(make_bullet_test_report(data, file, histogram, opener));
    // 20 mm between the centres plus the calibre of 5.6.
    EXPECT_EQ(PdfProbe(file).line_at(1, 650), "Group size: 25.60mm (edge to edge)");
}

TEST_F(BulletTestReportTest, no_report_for_a_group_too_small_or_at_one_point_or_unknown) {
    halvik::testing::ConsoleCapture console;
    BulletTestReportData unknown = group({{-1, 0}, {1, 0}}, {10, 10});
    unknown.discipline = "darts";
    // One shot, three shots in one place, no shots and an unknown discipline: each must be refused
    // before a file appears under the chosen name.
    for (const auto& data : {group({{1, 1}}, {10.0}), group({{1, 1}, {1, 1}, {1, 1}}, {9, 9, 9}),
                             group({}, {}), unknown}) {
        EXPECT_FALSE(make_bullet_test_report(data, file, histogram, opener));
        EXPECT_FALSE(std::filesystem::exists(file));
    }
    // The data is good this time, but the folder does not exist, so the failure comes from
    // writing.
    EXPECT_FALSE(make_bullet_test_report(group({{-1, 0}, {1, 0}}, {10, 10}),
                                         dir.root() / "gone" / "a.pdf", histogram, opener));
    EXPECT_TRUE(console.contains("Ammunition test report not written"));
    EXPECT_TRUE(opener.opened.empty());
}

}  // namespace
}  // namespace halvik
