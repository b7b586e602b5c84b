/*
 * Writes small PDF files through PdfDocument and its pages and examines them with separate tools:
 * words, fonts and pictures from the file itself, shapes and colours from a rendering. Coordinates
 * are points from the lower left corner. Further tests measure how much memory the document holds
 * before it is saved, and force bad pictures, missing folders and a full disk to see that each
 * failure arrives as a PdfError and leaves no damaged file. The text conversion for the built-in
 * fonts is tested on its own at the end.
 */
#include "reports/pdf_document.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <csignal>
#include <fstream>
#include <opencv2/imgproc.hpp>

#include <sys/resource.h>

#include "support/pdf_probe.h"
#include "support/temp_data_dir.h"

namespace halvik {
namespace {

using ::testing::Contains;
using testing::PdfProbe;
using testing::RenderedPage;

// Declared in this order because the file path is taken from the directory.
class PdfDocumentTest : public ::testing::Test {
  protected:
    halvik::testing::TempDataDir dir;
    std::filesystem::path file = dir.root() / "page.pdf";
};

// The document lives in an inner block, so it is saved and gone before the probe opens the file.
TEST_F(PdfDocumentTest, texts_stand_at_their_points_in_both_fonts_on_an_a4_page) {
    {
        PdfDocument doc;
        PdfPage page = doc.add_page();
        page.text(100, 700, "Plain", PdfFont::Helvetica, 14);
        page.text(300, 500.5, "Bold", PdfFont::HelveticaBold, 14);
        page.text(50, 60, "Small", PdfFont::Helvetica, 8);
        page.text(20, 30, "J\xC3\xB6rvel");  // UTF-8 in, Latin-1 out
        doc.save(file);
    }
    PdfProbe probe(file);
    EXPECT_EQ(probe.pages(), 1);
    EXPECT_THAT(testing::run_tool("pdfinfo '" + file.string() + "'"),
                ::testing::HasSubstr("595.276 x 841.89 pts (A4)"));
    for (const auto& [text, x, y] : {std::tuple{"Plain", 100.0, 700.0},
                                     {"Bold", 300.0, 500.5},
                                     {"Small", 50.0, 60.0},
                                     {"J\xC3\xB6rvel", 20.0, 30.0}}) {
        const auto word = probe.find(1, text);
        ASSERT_TRUE(word) << text;
        EXPECT_NEAR(word->x, x, 0.2) << text;
        EXPECT_NEAR(word->baseline, y, 0.3) << text;
    }
    EXPECT_THAT(probe.fonts(), Contains("Helvetica"));
    EXPECT_THAT(probe.fonts(), Contains("Helvetica-Bold"));
}

// Encodes an image in memory, giving the bytes of a PNG file as picture_png() takes them.
std::vector<std::uint8_t> png_of(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
}

// A long session's report places hundreds of full-size faces: the document must not hold
// their pixels until it is saved, or two hundred of them take gigabytes.
TEST_F(PdfDocumentTest, pictures_are_held_deflated_until_the_document_is_saved) {
    cv::Mat face(1700, 1700, CV_8UC3, cv::Scalar(255, 255, 255));
    for (int r = 100; r < 850; r += 75) {
        cv::circle(face, {850, 850}, r, cv::Scalar(0, 0, 0), 2);
    }
    cv::circle(face, {850, 850}, 300, cv::Scalar(0, 0, 0), cv::FILLED);
    // 1700 * 1700 pixels of three bytes: 8,670,000.
    const std::size_t pixels = face.total() * face.elemSize();
    // The library's use is compared with this starting value and not with zero, so what was held
    // before the test does not matter.
    const std::size_t before = PdfDocument::library_bytes();
    {
        PdfDocument doc;
        for (int page_number = 0; page_number < 2; ++page_number) {
            PdfPage page = doc.add_page();
            for (int i = 0; i < 9; ++i) {
                // The marks pile up on the one image, each 20 pixels to the right of the last. The
                // nine pictures of the first page therefore differ from each other, and those of
                // the second page carry all nine marks.
                cv::circle(face, {850 + 20 * i, 850}, 15, cv::Scalar(0, 255, 0), cv::FILLED);
                // Three by three pictures in steps of 165 points: i = 4 stands at 185, 195.
                page.picture_rgb(face, 20 + 165 * (i % 3), 30 + 165 * (i / 3), 160, 160);
            }
        }
        // Measured while the document is alive and still unsaved, which is when the pictures would
        // pile up.
        EXPECT_LT(PdfDocument::library_bytes() - before, pixels)
            << "eighteen pictures are held in less than the pixels of one";
        doc.save(file);
    }
    // The document ended with the block above and must have given back all it took.
    EXPECT_EQ(PdfDocument::library_bytes(), before);
    const auto pictures = PdfProbe(file).pictures();
    ASSERT_EQ(pictures.size(), 18U);
    // Half of the 1700 pixels it was given: 850 over 160 points is about 382 per inch, still above
    // the 300 required.
    EXPECT_EQ(pictures[17].width, 850);  // at the resolution it is printed at
    EXPECT_GE(pictures[17].x_ppi, 300);
    // Scaled down to 160 points, a colour may come out a step off.
    RenderedPage rendered(file, 2, 72);
    // Page 2, first picture: its corner is at 20, 30 and it is 160 points wide, so +80 is the
    // centre, where the first green mark lies. The paper sample is near the upper left corner,
    // outside the largest ring.
    const auto mark = rendered.rgb_at(20 + 80, 30 + 80);
    EXPECT_TRUE(mark[0] < 5 && mark[1] > 250 && mark[2] < 5) << mark[0] << mark[1] << mark[2];
    const auto paper = rendered.rgb_at(20 + 5, 30 + 155);
    EXPECT_TRUE(paper[0] > 250 && paper[1] > 250 && paper[2] > 250);
}

TEST_F(PdfDocumentTest, shapes_and_pictures_land_where_they_are_placed) {
    // 40 rows by 60 columns, so the picture is 60 wide and 40 high.
    cv::Mat red(40, 60, CV_8UC3, cv::Scalar(255, 0, 0));       // red in red-green-blue order
    red(cv::Rect(0, 0, 30, 40)).setTo(cv::Scalar(0, 0, 255));  // left half blue
    QImage green(16, 16, QImage::Format_RGB888);
    green.fill(QColor(0, 200, 0));
    {
        PdfDocument doc;
        PdfPage page = doc.add_page();
        page.line(100, 100, 200, 100);
        page.circle(mm(105), mm(120), mm(10));
        page.rectangle(300, 600, 100, 50);
        page.picture_rgb(red, 50, 400, 120, 80);
        page.picture_png(png_of(green), 400, 300, 100, 100);
        doc.save(file);
    }
    RenderedPage rendered(file, 1, 144);
    // Edges must be dark and the space they enclose white: the shapes are stroked, not filled. The
    // circle has a radius of 10 mm, so its edge is at 115 to the right and 130 at the top.
    EXPECT_LT(rendered.darkest_near(150, 100, 0.6), 128) << "line";
    EXPECT_LT(rendered.darkest_near(mm(115), mm(120), 0.6), 128) << "circle edge, right";
    EXPECT_LT(rendered.darkest_near(mm(105), mm(130), 0.6), 128) << "circle edge, top";
    EXPECT_GT(rendered.darkest_near(mm(105), mm(120), 3), 250) << "circle is open";
    EXPECT_LT(rendered.darkest_near(300, 625, 0.6), 128) << "rectangle, left side";
    EXPECT_LT(rendered.darkest_near(350, 650, 0.6), 128) << "rectangle, top side";
    EXPECT_GT(rendered.darkest_near(350, 625, 5), 250) << "rectangle is open";

    // The picture covers 50 to 170 across and 400 to 480 up, with its halves meeting at 110.
    // Finding blue on the left and red on the right shows that neither the channels nor the sides
    // are swapped; 45 and 485 are just outside.
    EXPECT_EQ(rendered.rgb_at(80, 440), (std::array<int, 3>{0, 0, 255}));   // blue half
    EXPECT_EQ(rendered.rgb_at(140, 440), (std::array<int, 3>{255, 0, 0}));  // red half
    EXPECT_EQ(rendered.rgb_at(45, 440), (std::array<int, 3>{255, 255, 255}));
    EXPECT_EQ(rendered.rgb_at(110, 485), (std::array<int, 3>{255, 255, 255}));
    EXPECT_EQ(rendered.rgb_at(450, 350), (std::array<int, 3>{0, 200, 0}));
    EXPECT_EQ(rendered.rgb_at(395, 350), (std::array<int, 3>{255, 255, 255}));

    const auto pictures = PdfProbe(file).pictures();
    ASSERT_EQ(pictures.size(), 2U);
    // Only 60 pixels over 120 points, yet kept as they are: a coarse picture is not enlarged.
    EXPECT_EQ(pictures[0].width, 60);
    EXPECT_EQ(pictures[0].height, 40);
}

TEST_F(PdfDocumentTest, library_failures_become_pdf_errors) {
    PdfDocument doc;
    PdfPage page = doc.add_page();
    // Eight bytes, the length of a PNG signature, but not its values.
    const std::vector<std::uint8_t> not_png = {1, 2, 3, 4, 5, 6, 7, 8};
    EXPECT_THROW(page.picture_png(not_png, 0, 0, 10, 10), PdfError);
    // One grey channel where three are needed.
    EXPECT_THROW(page.picture_rgb(cv::Mat(4, 4, CV_8UC1), 0, 0, 10, 10), PdfError);
    // The document stays usable after a failure; an empty text is no failure.
    page.text(20, 40, "");
    page.text(20, 20, "after");
    doc.save(file);
    EXPECT_TRUE(PdfProbe(file).find(1, "after"));
}

TEST_F(PdfDocumentTest, a_file_that_cannot_be_written_is_a_pdf_error) {
    PdfDocument doc;
    doc.add_page().text(20, 20, "lost");
    // The parent folder does not exist, and saving must not create it.
    const auto nowhere = dir.root() / "no such folder" / "page.pdf";
    EXPECT_THROW(doc.save(nowhere), PdfError);
    EXPECT_FALSE(std::filesystem::exists(nowhere));
}

// A disk that fills up half-way through the file: nothing is left under the chosen name.
TEST_F(PdfDocumentTest, a_write_that_fails_half_way_leaves_no_file) {
    PdfDocument doc;
    doc.add_page().text(20, 20, "too long for the disk");
    rlimit previous{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &previous), 0);
    // Writing past the size limit raises SIGXFSZ, which by default ends the process. Ignored, it
    // lets the write fail with an error instead, so this has to come before the limit is lowered.
    auto* const previous_handler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = previous;
    // Only the soft limit is changed; the hard one stays, so the old value can be put back
    // afterwards.
    small.rlim_cur = 100;  // far below any PDF: the write fails with EFBIG
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    // The outcome is kept in a flag and checked once the limit is lifted, since the limit applies
    // to every file this process writes.
    bool failed = false;
    try {
        doc.save(file);
    } catch (const PdfError&) {
        failed = true;
    }
    // Both settings belong to the whole process. Left in place, they would make later tests fail
    // to write their files.
    setrlimit(RLIMIT_FSIZE, &previous);
    std::signal(SIGXFSZ, previous_handler);
    EXPECT_TRUE(failed);
    EXPECT_FALSE(std::filesystem::exists(file));
}

// Saving over an earlier report that then fails keeps the earlier report as it was, and leaves
// no partial file beside it.
TEST_F(PdfDocumentTest, a_failed_save_over_an_earlier_report_keeps_it) {
    {
        PdfDocument first;
        first.add_page().text(20, 20, "kept");
        first.save(file);
    }
    const auto before = std::filesystem::file_size(file);
    PdfDocument doc;
    doc.add_page().text(20, 20, "too long for the disk");
    rlimit previous{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &previous), 0);
    auto* const previous_handler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = previous;
    small.rlim_cur = 100;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    EXPECT_THROW(doc.save(file), PdfError);
    setrlimit(RLIMIT_FSIZE, &previous);
    std::signal(SIGXFSZ, previous_handler);
    ASSERT_TRUE(std::filesystem::exists(file));
    EXPECT_EQ(std::filesystem::file_size(file), before);
    std::filesystem::path partial = file;
    // Appends to the whole name, giving "page.pdf.partial" beside the report.
    partial += ".partial";
    EXPECT_FALSE(std::filesystem::exists(partial));
}

TEST(WinAnsiText, keeps_latin1_letters_and_marks_the_rest) {
    // Pairs of UTF-8 input and expected single-byte text. A two-byte letter becomes one byte: C3
    // B6 carries the bits of F6. Whatever has no such letter becomes one "?" per sign, not per
    // byte, and the text after it is kept. The literal before "5" is split because 5 is a hex
    // digit and would otherwise be read as part of the escape.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"Plain 10.4", "Plain 10.4"},
        {"J\xC3\xB6rvel \xC3\x85se", "J\xF6rvel \xC5se"},  // two-byte Latin-1 letters
        {"\xE2\x82\xAC"
         "5",
         "?5"},                       // a three-byte sign
        {"\xF0\x9F\x8E\xAF!", "?!"},  // a four-byte sign
        {"a\xC3", "a?"},              // cut short
        {"\x80x", "?x"},              // stray continuation
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(to_win_ansi(in), out) << in;
}

}  // namespace
}  // namespace halvik
