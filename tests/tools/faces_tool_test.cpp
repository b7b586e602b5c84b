// The face renderer and the scorer of halvik-tool, run as the built program.

#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QTemporaryDir>
#include <array>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "faces/draw_functions.h"
#include "faces/target_face.h"
#include "tools/tool_runner.h"

namespace halvik::testing {
namespace {

// White pixels in the box of a one-digit number whose bottom-left corner is (col, row).
int white_text_pixels(const QImage& image, int col, int row) {
    int n = 0;
    // Rows grow downwards, so the box reaches up from its bottom row: 23 rows of 22 columns, 506
    // pixels. The colour compared is opaque white, which suits images converted to RGB888, where
    // every pixel reads as opaque.
    for (int r = row - 22; r <= row; ++r) {
        for (int c = col; c <= col + 21; ++c) n += image.pixel(c, r) == qRgb(255, 255, 255);
    }
    return n;
}

TEST(ScoreTool, prints_the_score_with_one_decimal_and_marks_inner_tens) {
    struct Case {
        QStringList args;
        std::string out;
    };
    // The output is compared whole, newline included. The inner mark does not follow from the
    // score alone: the centre of bench_rest_50m gives 10.9 without it, while the biathlon shot has
    // it at 10.3.
    const std::vector<Case> cases = {
        {{"air_rifle_target", "1", "0"}, "10.6 inner\n"},
        {{"air_rifle_target", "2.6", "0"}, "9.9\n"},
        {{"air_rifle_target", "0", "-25.1"}, "0.0\n"},
        {{"bench_rest_50m", "0", "0"}, "10.9\n"},
        {{"biathlon_target", "-5.5", "0"}, "10.3 inner\n"},
    };
    for (const Case& c : cases) {
        const ToolRun r = run_halvik_tool(QStringList{"score"} << c.args);
        EXPECT_EQ(r.exit_code, 0) << c.args.join(' ').toStdString() << r.err;
        EXPECT_EQ(r.out, c.out) << c.args.join(' ').toStdString();
    }
}

TEST(ScoreTool, refuses_unknown_faces_and_non_numbers) {
    // Number parsers commonly accept "nan", and some stop quietly at the x in "1x"; both must be
    // refused here. An empty command line is a usage error too.
    for (const QStringList& args :
         std::vector<QStringList>{{"score", "no_face", "1", "1"},
                                  {"score", "air_rifle_target", "1x", "0"},
                                  {"score", "air_rifle_target", "nan", "0"},
                                  {"score", "air_rifle_target", "1"},
                                  {"no_such_subcommand"},
                                  {}}) {
        const ToolRun r = run_halvik_tool(args);
        EXPECT_EQ(r.exit_code, 2) << args.join(' ').toStdString();
        EXPECT_TRUE(r.out.empty()) << args.join(' ').toStdString();
        EXPECT_FALSE(r.err.empty()) << args.join(' ').toStdString();
    }
    EXPECT_NE(run_halvik_tool({"score", "no_face", "1", "1"}).err.find("unknown face"),
              std::string::npos);
}

// GoogleTest builds a new fixture for each test, so each starts with an empty folder. The folder
// must stay declared before the path, which is made from it.
class FaceTool : public ::testing::Test {
  protected:
    QTemporaryDir dir;
    QString png = dir.filePath("face.png");
};

TEST_F(FaceTool, writes_the_face_itself_as_an_rgb_png_without_shots) {
    const ToolRun r = run_halvik_tool({"face", "air_pistol_target", "-o", png});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    QImage image(png);
    ASSERT_FALSE(image.isNull());
    ASSERT_EQ(image.width(), 1700);
    ASSERT_EQ(image.height(), 1700);
    // The comparison below reads raw bytes, so the image must first have three bytes per pixel in
    // the order R, G, B.
    image = image.convertToFormat(QImage::Format_RGB888);

    const auto face = make_face("air_pistol_target");
    // This refers to the raster inside the face, so the face must stay alive while it is used.
    const cv::Mat& t = face->target;
    for (int row = 0; row < 1700; ++row) {
        // Comparing row by row through the row pointers leaves out any padding that either image
        // keeps at the end of a row. No channels are swapped, so the face's raster must be in RGB
        // order too.
        ASSERT_EQ(std::memcmp(image.constScanLine(row), t.ptr(row), 1700 * 3), 0) << "row " << row;
    }
}

// Every pixel of the file is the raster the station draws, shots and numbers included.
TEST_F(FaceTool, the_png_holds_exactly_the_drawn_face) {
    const std::vector<std::string> faces{"smallbore_rifle_target", "NRA_A_23",
                                         "moving_target_50m_moose"};
    for (const std::string& name : faces) {
        SCOPED_TRACE(name);
        // The second shot gives no number and must come out as 1, which is why the numbers drawn
        // for comparison below are 4, 1 and 12.
        const ToolRun r = run_halvik_tool({"face", QString::fromStdString(name), "--shot", "-3,2,4",
                                           "--shot", "1.5,-0.5", "--shot", "0,7,12", "--numbers",
                                           "--calibre", "5.6", "-o", png});
        ASSERT_EQ(r.exit_code, 0) << r.err;
        QImage image(png);
        // The format has to be checked before the conversion, which would hide an alpha channel or
        // a palette.
        ASSERT_EQ(image.format(), QImage::Format_RGB32);  // an RGB file, no alpha, no palette
        image = image.convertToFormat(QImage::Format_RGB888);

        const auto face = make_face(name);
        // Copying a cv::Mat plainly shares its pixels, so the clone keeps the shots from being
        // painted into the face's own raster.
        cv::Mat drawn = face->target.clone();
        ShotList shots;
        for (const std::array<double, 2>& p :
             {std::array{-3.0, 2.0}, std::array{1.5, -0.5}, std::array{0.0, 7.0}}) {
            shots = add_shot(shots, p);
        }
        draw_shots(shots, drawn, face->scale, 5.6, {4, 1, 12}, true);
        ASSERT_EQ(image.width(), drawn.cols);
        ASSERT_EQ(image.height(), drawn.rows);
        for (int row = 0; row < drawn.rows; ++row) {
            ASSERT_EQ(std::memcmp(image.constScanLine(row), drawn.ptr(row),
                                  static_cast<std::size_t>(drawn.cols) * 3),
                      0)
                << "row " << row;
        }
    }
}

TEST_F(FaceTool, draws_the_last_shot_red_and_the_earlier_green_at_the_calibre) {
    // Air rifle, 30 px/mm: (-5, 0) at column 700, then (5, 0) at column 1000; 4.5 mm -> 68 px.
    const ToolRun r = run_halvik_tool(
        {"face", "air_rifle_target", "--shot", "-5,0", "--shot", "5,0", "--numbers", "-o", png});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    const QImage image = QImage(png).convertToFormat(QImage::Format_RGB888);
    ASSERT_EQ(image.width(), 1700);
    // The point lies 40 px above the centre of the first mark, well inside its 68 px radius.
    EXPECT_EQ(image.pixel(700, 850 - 40), qRgb(0, 255, 0));
    // The radius is 4.5 x 30 / 2 = 67.5 px, rounded to 68. Together with the next check, one pixel
    // further out, this pins the edge exactly.
    EXPECT_EQ(image.pixel(1000 + 68, 850), qRgb(255, 0, 0));
    EXPECT_NE(image.pixel(1000 + 69, 850), qRgb(255, 0, 0));
    // The box covers columns 990 to 1011 and rows 838 to 860, around the mark's centre at (1000,
    // 850).
    EXPECT_GT(white_text_pixels(image, 990, 860), 15);  // the target number on the mark

    // A larger calibre gives a larger mark; no flag, no number.
    const ToolRun big =
        run_halvik_tool({"face", "air_rifle_target", "--shot", "5,0", "--calibre", "8", "-o", png});
    ASSERT_EQ(big.exit_code, 0) << big.err;
    const QImage image2 = QImage(png).convertToFormat(QImage::Format_RGB888);
    // For 8 mm the radius is 8 x 30 / 2 = 120 px, so this pixel is red only if the calibre was
    // taken into account.
    EXPECT_EQ(image2.pixel(1000 + 120, 850), qRgb(255, 0, 0));
    EXPECT_EQ(white_text_pixels(image2, 990, 860), 0);
}

TEST_F(FaceTool, refuses_bad_arguments_and_reports_an_unwritable_file) {
    for (const QStringList& args : std::vector<QStringList>{
             {"face", "air_rifle_target"},
             {"face", "-o", png},
             {"face", "no_face", "-o", png},
             {"face", "air_rifle_target", "--shot", "1", "-o", png},
             {"face", "air_rifle_target", "--shot", "1,y", "-o", png},
             {"face", "air_rifle_target", "--calibre", "-1", "-o", png},
             {"face", "air_rifle_target", "--bogus", "-o", png},
         }) {
        const ToolRun r = run_halvik_tool(args);
        EXPECT_EQ(r.exit_code, 2) << args.join(' ').toStdString();
        EXPECT_FALSE(r.err.empty()) << args.join(' ').toStdString();
    }
    // One check after the loop is enough: every refused command that had an output named this same
    // file.
    EXPECT_FALSE(QFile::exists(png));

    const ToolRun r =
        run_halvik_tool({"face", "air_rifle_target", "-o", dir.filePath("missing/face.png")});
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_NE(r.err.find("cannot write"), std::string::npos);
}

}  // namespace
}  // namespace halvik::testing
