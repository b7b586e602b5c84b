// halvik-tool report, shots-report and ammo-report, run as the built program on saved sessions
// written with the station's own archive writer; the PDFs are read back with poppler's tools.

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <filesystem>
#include <string>

#include "faces/draw_functions.h"
#include "session/npz_writer.h"
#include "support/pdf_probe.h"
#include "tools/tool_runner.h"

namespace halvik::testing {
namespace {

// A saved session: positions in firing order (the archive stores them newest first), the
// stored scores oldest first, air rifle's saved-session code 2.
void write_session(const std::filesystem::path& file, const ShotList& firing,
                   const std::vector<double>& scores, const std::string& name) {
    std::vector<double> shots;
    for (auto it = firing.rbegin(); it != firing.rend(); ++it) {
        shots.push_back((*it)[0]);
        shots.push_back((*it)[1]);
    }
    const std::size_t n = firing.size();
    const std::vector<std::size_t> shot_shape =
        n == 1 ? std::vector<std::size_t>{2} : std::vector<std::size_t>{n, 2};
    const std::vector<std::int64_t> raw(scores.size() * 4, 1000);
    write_npz(
        file,
        {
            {"shots", npy_float64(shots, shot_shape)},
            {"raw", npy_int64(raw, {scores.size(), 4})},
            {"timestamps", npy_float64(std::vector<double>(scores.size(), 5.0), {scores.size()})},
            {"discipline", npy_int64({2}, {1})},
            {"scores", npy_float64(scores, {scores.size()})},
            {"name", npy_text(name)},
            {"temp", npy_int64(std::vector<std::int64_t>(scores.size(), 179), {scores.size()})},
            {"date", npy_text("17-Dec-2026")},
        });
}

// The file opens: poppler renders its first page.
void expect_renders(const std::filesystem::path& pdf) {
    const std::filesystem::path png_root = pdf.parent_path() / "page";
    run_tool("pdftoppm -r 30 -png -f 1 -l 1 '" + pdf.string() + "' '" + png_root.string() + "'");
    const std::filesystem::path png = png_root.string() + "-1.png";
    ASSERT_TRUE(std::filesystem::exists(png)) << pdf;
    EXPECT_GT(std::filesystem::file_size(png), 1000u);
}

class ReportTool : public ::testing::Test {
  protected:
    ReportTool() : folder_(dir_.path().toStdString()) {
        // Air rifle: 10.9 inner, a miss, 9.8, 7.0, off the face (a shot scoring 0), 10.4 inner.
        // The scores are stored as whole numbers without inner tens, as a crashed station
        // in integer scoring would have left them; the tool must work them out again.
        write_session(folder_ / "match.npz", {{0, 0}, {3, 0}, {6, 8}, {200, 0}, {1, 1}},
                      {10, 0, 9, 7, 0, 10}, "Anna Öberg");
    }

    ToolRun run(QStringList args) {
        return run_halvik_tool(
            args, {.working_dir = dir_.path(), .input = std::nullopt, .timeout_ms = 60000});
    }

    QTemporaryDir dir_;
    std::filesystem::path folder_;
};

TEST_F(ReportTool, session_report_scores_every_position_again_and_keeps_the_miss_at_zero) {
    const ToolRun r = run({"report", "match.npz", "--discipline", "airrifle", "-o", "int.pdf"});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_NE(r.out.find("written int.pdf"), std::string::npos) << r.out;
    const PdfProbe pdf(folder_ / "int.pdf");
    EXPECT_EQ(pdf.pages(), 1);
    EXPECT_EQ(pdf.line_at(1, 800), "SHOOTING SESSION REPORT Date: 17-Dec-2026");
    EXPECT_EQ(pdf.line_at(1, 770), "Shooter: Anna Öberg");
    // The inner tens come from the positions: the archive holds none.
    EXPECT_EQ(pdf.line_at(1, 740), "Total score: 36-2X");
    EXPECT_EQ(pdf.line_at(1, 700), "Series 1: X 0 9 7 0 X 36");
    const auto miss = pdf.find_on_line(1, "0", 700);
    ASSERT_TRUE(miss);
    EXPECT_NEAR(miss->x, 20 + 70 + 40, 1.0);  // the second place of the series
    expect_renders(folder_ / "int.pdf");

    const ToolRun d = run({"report", "match.npz", "--discipline", "airrifle", "--decimals",
                           "--name", "Reprint", "-o", "dec.pdf"});
    ASSERT_EQ(d.exit_code, 0) << d.err;
    const PdfProbe dec(folder_ / "dec.pdf");
    EXPECT_EQ(dec.line_at(1, 770), "Shooter: Reprint");
    EXPECT_EQ(dec.line_at(1, 740), "Total score: 38.1 (36-2X)");
    EXPECT_EQ(dec.line_at(1, 700), "Series 1: 10.9 0.0 9.8 7.0 0.0 10.4 38.1");
}

TEST_F(ReportTool, shots_report_pairs_each_position_with_its_own_score) {
    const ToolRun r = run({"shots-report", "match.npz", "--discipline", "airrifle", "--printer-x",
                           "1.02", "--printer-y", "0.98", "-o", "shots.pdf"});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    const PdfProbe pdf(folder_ / "shots.pdf");
    EXPECT_EQ(pdf.pages(), 1);  // five positions: the miss has none
    EXPECT_EQ(pdf.line_at(1, 800), "Shots Report - Anna Öberg, airrifle, 17-Dec-2026");
    EXPECT_EQ(pdf.line_at(1, 40), "Printer scaling:x=1.020000 y=0.980000");
    EXPECT_EQ(pdf.line_at(1, 55), "Rectangle is 190mmx190mm, scale is 1");
    // The miss does not shift the scores against the positions.
    EXPECT_EQ(pdf.line_at(1, 712), "1 10.9 0.0 0.0 0.0");
    EXPECT_EQ(pdf.line_at(1, 712 - 18), "2 9.8 3.0 0.0 3.0");
    EXPECT_EQ(pdf.line_at(1, 712 - 54), "4 0.0 200.0 0.0 200.0");
    EXPECT_EQ(pdf.line_at(1, 712 - 72), "5 10.4 1.0 1.0 1.4");
    expect_renders(folder_ / "shots.pdf");
}

TEST_F(ReportTool, ammunition_report_centres_the_group_and_scores_it_there) {
    // Two shots 10 mm apart around (2, 1), and a miss that has no position.
    write_session(folder_ / "ammo.npz", {{-3, 1}, {7, 1}}, {8, 0, 8}, "Ann");
    const ToolRun r = run({"ammo-report", "ammo.npz", "--discipline", "airrifle", "--comment",
                           "lot 42", "-o", "ammo.pdf"});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    const PdfProbe pdf(folder_ / "ammo.pdf");
    EXPECT_EQ(pdf.line_at(1, 800), "AMMUNITION TEST REPORT Date: 17-Dec-2026");
    EXPECT_EQ(pdf.line_at(1, 780), "airrifle");
    EXPECT_EQ(pdf.line_at(1, 690), "lot 42");
    EXPECT_EQ(pdf.line_at(1, 650), "Group size: 14.50mm (edge to edge)");
    EXPECT_EQ(pdf.line_at(1, 630), "Avg dist: 5.00mm (95% confidence:+/- 0.00)");
    // At (-5, 0) and (5, 0) each scores 9.0.
    EXPECT_EQ(pdf.line_at(1, 610), "Avg score: 9.00 (95% confidence:+/- 0.00)");
    EXPECT_EQ(pdf.line_at(1, 550), "Series 1: 9.0 9.0 18.0");
    EXPECT_EQ(pdf.line_at(1, 530), "");
    EXPECT_EQ(pdf.pictures().size(), 2u);  // the group and the histogram
    expect_renders(folder_ / "ammo.pdf");
}

TEST_F(ReportTool, failures_and_bad_usage_leave_no_file) {
    write_session(folder_ / "one.npz", {{1, 1}}, {10}, "Ann");
    write_session(folder_ / "empty.npz", {}, {}, "Ann");
    const std::filesystem::path out = folder_ / "out.pdf";
    const QString o = QString::fromStdString(out.string());
    const QString nowhere = QString::fromStdString((folder_ / "no" / "such" / "x.pdf").string());
    const struct {
        QStringList args;
        int exit_code;
        std::string message;
    } cases[] = {
        {{"report", "match.npz", "--discipline", "nope", "-o", o}, 2, "unknown discipline"},
        {{"report", "match.npz", "-o", o}, 2, "--discipline ID is required"},
        {{"report", "match.npz", "--discipline", "airrifle"}, 2, "-o FILE.pdf is required"},
        {{"report", "--discipline", "airrifle", "-o", o}, 2, "exactly one SESSION.npz"},
        {{"report", "match.npz", "--discipline", "airrifle", "--comment", "x", "-o", o},
         2,
         "unknown option \"--comment\""},
        {{"shots-report", "match.npz", "--discipline", "airrifle", "--printer-x", "0", "-o", o},
         2,
         "--printer-x needs a positive number"},
        {{"ammo-report", "match.npz", "--discipline", "airrifle", "--comment"},
         2,
         "--comment needs a value"},
        {{"report", "missing.npz", "--discipline", "airrifle", "-o", o}, 1, "missing.npz"},
        {{"report", "empty.npz", "--discipline", "airrifle", "-o", o}, 1, "No shots, no report"},
        {{"ammo-report", "one.npz", "--discipline", "airrifle", "-o", o}, 1, "at least two shots"},
        {{"report", "match.npz", "--discipline", "airrifle", "-o", nowhere}, 1, "not written"},
        {{"shots-report", "match.npz", "--discipline", "airrifle", "-o", nowhere},
         1,
         "not written"},
        {{"ammo-report", "match.npz", "--discipline", "airrifle", "-o", nowhere}, 1, "not written"},
    };
    for (const auto& c : cases) {
        const ToolRun r = run(c.args);
        EXPECT_EQ(r.exit_code, c.exit_code) << c.args.join(" ").toStdString();
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_FALSE(std::filesystem::exists(out)) << c.args.join(" ").toStdString();
    }
    EXPECT_FALSE(std::filesystem::exists(folder_ / "no"));
}

}  // namespace
}  // namespace halvik::testing
