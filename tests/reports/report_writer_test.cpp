/*
 * Hands one record of each of three report kinds to a single StationReportWriter and reads the
 * resulting PDFs back from a temporary folder. The writer holds the histogram renderer and the
 * opener, so the recorded paths and the render count cover all three calls together. The text
 * checks go by page and height, which ties them to the layout of each report.
 */
#include "reports/report_writer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>

#include "report_fixtures.h"
#include "support/pdf_probe.h"
#include "support/temp_data_dir.h"

namespace halvik {
namespace {

using testing::PdfProbe;
using testing::RecordingOpener;

// Stands in for the real chart drawing with a grey PNG of the requested size; the counter tells
// how many charts the reports asked for.
class GreyHistogram final : public HistogramRenderer {
  public:
    std::vector<std::uint8_t> render_png(const HistogramChart&, int width, int height) override {
        ++calls;
        QImage image(width, height, QImage::Format_RGB888);
        image.fill(Qt::gray);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
    }
    int calls = 0;
};

// The session hands its records over; each becomes the report it names, in the file it names.
TEST(StationReportWriter, writes_each_hand_off_of_the_session_to_its_file) {
    halvik::testing::TempDataDir dir;
    RecordingOpener opener;
    GreyHistogram histogram;
    StationReportWriter writer(histogram, opener);
    // Newest first, while the scores below run in firing order: 10.4 belongs to (0, -1), the last
    // entry here.
    const ShotList shots = {{1, 0}, {-1, 0.5}, {0, -1}};
    const std::string folder = dir.root().string() + "/";

    writer.make_report({"airrifle",
                        shots,
                        {10, 9, 10},
                        "J\xC3\xB6rvel",
                        "17-Dec-2026",
                        false,
                        {3},
                        folder + "s\xC3\xA4rja.pdf",
                        {"Shot 2: 9, could be 10"}});
    writer.make_bullet_test_report(
        {"airrifle", shots, {10.4, 9.8, 10.1}, "lot 7", "17-Dec-2026", true, {}, folder + "a.pdf"});
    // The covariances follow the newest-first order of the shots, the last column's texts the
    // firing order of the scores. So the third covariance and the first text, 10.5, meet in row 1.
    writer.print_shots_report({"Shots Report - J, airrifle, 17-Dec-2026",
                               {10.4, 9.8, 10.1},
                               shots,
                               folder + "p.pdf",
                               1.0,
                               1.0,
                               4.5,
                               {kUnknownCovariance, kUnknownCovariance, {1e-4, 4e-4, 0}},
                               {"10.5", "", ""}});

    ASSERT_EQ(opener.opened.size(), 3U);
    // The name went in as UTF-8 bytes in a plain string; comparing with a u8 path shows that it
    // was not read in some other narrow encoding.
    const std::filesystem::path session_file = dir.root() / std::u8string(u8"s\u00e4rja.pdf");
    EXPECT_EQ(opener.opened[0], session_file);
    PdfProbe session(session_file);
    EXPECT_EQ(session.line_at(1, 770), "Shooter: J\xC3\xB6rvel");
    EXPECT_EQ(session.line_at(1, 740), "Total score: 29-1X");
    EXPECT_EQ(session.line_at(1, 700), "Series 1: 10 9 X 29");
    // Line shots are listed below the score lines.
    EXPECT_EQ(session.line_at(1, 674), "Line shots (the 95 % region crosses a scoring line):");
    EXPECT_EQ(session.line_at(1, 658), "Shot 2: 9, could be 10");

    PdfProbe bullet(dir.root() / "a.pdf");
    EXPECT_EQ(bullet.line_at(1, 690), "lot 7");
    EXPECT_EQ(histogram.calls, 1);

    PdfProbe printout(dir.root() / "p.pdf");
    // The oldest shot first; its 95 % region reaches 2.448 standard deviations (0.02 mm).
    EXPECT_EQ(printout.line_at(1, 712), "1 10.4 0.0 -1.0 1.0 0.049 10.5");
    EXPECT_EQ(printout.line_at(1, 730), "value X Y distance 95 % line");
    // An unknown covariance prints as a dash, and an empty line text adds nothing after it.
    EXPECT_EQ(printout.line_at(1, 694), "2 9.8 -1.0 0.5 1.1 -");
}

}  // namespace
}  // namespace halvik
