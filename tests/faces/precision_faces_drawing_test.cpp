// The drawn rasters of the air-rifle, air-pistol, running-target and small-bore faces, sampled
// where their tables put an element (a ring line's outer pixel, the zone just outside it, the
// fill of the black) and where a number must and must not stand.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "faces/target_face.h"
#include "raster_probe.h"

namespace halvik {
namespace {

using face::Rgb;
using testing::count_in_text_box;
using testing::pixel;
constexpr Rgb bg = face::palette::background;
constexpr Rgb black = face::palette::black;
constexpr Rgb white = face::palette::white;
constexpr Rgb grey = face::palette::light_grey;
constexpr Rgb red = face::palette::red;

struct Sample {
    int col;
    int row;
    Rgb colour;
};

struct Number {
    std::string text;
    int col;  // bottom-left corner of the text
    int row;
    Rgb colour;
};

struct FaceDrawing {
    std::string face;
    double scale;
    std::vector<Sample> samples;
    std::vector<Number> numbers;  // must be drawn
    std::vector<Number> absent;   // no pixel of this colour in this text box
};

void PrintTo(const FaceDrawing& f, std::ostream* os) {
    *os << f.face;
}

class PrecisionFaceDrawing : public ::testing::TestWithParam<FaceDrawing> {};

TEST_P(PrecisionFaceDrawing, raster_shows_the_table) {
    const FaceDrawing& want = GetParam();
    const auto face = make_face(want.face);
    ASSERT_NE(face, nullptr);
    EXPECT_DOUBLE_EQ(face->scale, want.scale);
    const cv::Mat& t = face->target;
    ASSERT_EQ(t.type(), CV_8UC3);
    ASSERT_EQ(t.rows, 1700);
    ASSERT_EQ(t.cols, 1700);
    EXPECT_EQ(pixel(t, 0, 0), bg);
    for (const Sample& s : want.samples) {
        EXPECT_EQ(pixel(t, s.col, s.row), s.colour) << "column " << s.col << " row " << s.row;
    }
    for (const Number& n : want.numbers) {
        const int chars = static_cast<int>(n.text.size());
        EXPECT_GT(count_in_text_box(t, n.col, n.row, n.colour, chars), 15)
            << '"' << n.text << "\" at " << n.col << ", " << n.row;
    }
    for (const Number& n : want.absent) {
        EXPECT_EQ(count_in_text_box(t, n.col, n.row, n.colour), 0)
            << "no \"" << n.text << "\" at " << n.col << ", " << n.row;
    }
}

// Ring lines are 4 px thick on their radius R, so the outer pixel on the row of the centre is
// column 850 + R + 2 and the next one belongs to the zone outside.
const std::vector<FaceDrawing> faces = {
    {"air_rifle_target",
     30,
     {{850, 850, white},
      {855, 850, white},
      {857, 850, black},  // ten dot, radius 5
      {932, 850, white},
      {933, 850, black},  // ring 9, 80
      {1232, 850, white},
      {1233, 850, black},  // ring 5, 380
      {1305, 850, black},
      {1306, 850, bg},  // black area, 455
      {1382, 850, black},
      {1383, 850, bg},  // ring 3, 530
      {1532, 850, black},
      {1533, 850, bg},  // ring 1, 680
      {850 - 682, 850, black},
      {850, 850 - 682, black},
      {850, 850 + 682, black}},
     {{"8", 958, 860, white},
      {"4", 1258, 860, white},
      {"3", 1333, 860, black},
      {"1", 197, 860, black},
      {"8", 841, 744, white},
      {"1", 841, 1503, black}},
     {{"9 zone", 883, 860, white}, {"beyond ring 1", 1558, 860, black}}},
    {"air_pistol_target",
     10,
     {{850, 850, black},
      {875, 850, grey},
      {876, 850, black},  // inner ten, 23
      {907, 850, grey},
      {908, 850, black},  // ring 10, 55
      {1145, 850, black},
      {1146, 850, bg},  // black area, 295
      {1227, 850, black},
      {1228, 850, bg},  // ring 6, 375
      {1627, 850, black},
      {1628, 850, bg}},  // ring 1, 775
     {{"8", 1015, 860, white},
      {"7", 1095, 860, white},
      {"6", 1175, 860, black},
      {"1", 105, 860, black},
      {"8", 838, 690, white},
      {"1", 838, 1596, black}},
     {{"9 zone", 935, 860, white}}},
    {"moving_target_10m",
     30,
     {{850, 850, white},  // inner-ten dot
      {932, 850, white},
      {933, 850, black},  // ring 10, 80
      {1232, 850, white},
      {1233, 850, black},  // ring 6, 380
      {1305, 850, black},
      {1306, 850, bg},  // black area, 455
      {1607, 850, black},
      {1608, 850, bg}},  // ring 1, 755
     {{"9", 958, 860, white},
      {"5", 1258, 860, white},
      {"4", 1333, 860, black},
      {"1", 1558, 860, black},
      {"1", 122, 860, black},
      {"9", 841, 744, white}},
     {{"ten zone", 883, 860, white}}},
    {"ilmaluodikko_target",
     30,
     {{850, 850, black},
      {857, 850, white},
      {858, 850, black},  // centre ring, 5
      {895, 850, white},
      {896, 850, black},  // ring 10, 43
      {1165, 850, white},
      {1166, 850, black},  // ring 4, 313
      {1208, 850, black},
      {1209, 850, bg},   // black area, 358
      {1400, 850, bg}},  // no rings outside
     {{"9", 907, 860, white},
      {"9", 773, 860, white},
      {"9", 841, 795, white},
      {"3", 1177, 860, white},
      {"3", 841, 1197, white}},
     {{"2 beyond the black", 1222, 860, black}, {"2 beyond the black", 1222, 860, white}}},
    {"slovak_junior",
     20,
     {{850, 850, black},
      {912, 850, white},
      {913, 850, black},  // ring 10, 60
      {1329, 850, white},
      {1330, 850, black},  // ring 5, 477
      {1412, 850, black},
      {1413, 850, bg},  // ring 4 = black edge, 560
      {1663, 850, black},
      {1664, 850, bg}},  // ring 1, 811
     {{"9", 939, 860, white},
      {"4", 1359, 860, white},
      {"3", 1443, 860, black},
      {"1", 1611, 860, black},
      {"1", 69, 860, black},
      {"1", 841, 91, black},
      {"1", 841, 1631, black}},
     {{"ten zone", 855, 860, white}}},
    {"smallbore_rifle_target",
     10,
     {{850, 850, black},
      {875, 850, grey},
      {876, 850, black},  // inner ten, 23
      {902, 850, grey},
      {903, 850, black},  // ring 10, 50
      {1382, 850, grey},
      {1383, 850, black},  // ring 4, 530
      {1410, 850, black},
      {1411, 850, bg},  // black area, 560
      {1622, 850, black},
      {1623, 850, bg}},  // ring 1, 770
     {{"8", 1015, 860, white},
      {"4", 1335, 860, white},
      {"3", 1415, 860, black},
      {"1", 105, 860, black},
      {"1", 838, 130, black}},
     {{"9 zone", 935, 860, white}}},
    {"biathlon_target",
     10,
     {{850, 850, black},
      {902, 850, grey},
      {903, 850, black},  // ring 10, 50
      {850 + 223, 850, red},
      {850, 850 - 223, red},  // small hit zone
      {850 + 573, 850, red},
      {850 - 573, 850, red},  // large hit zone, over the "3"
      {1622, 850, black},
      {1623, 850, bg}},  // ring 1, 770
     {{"8", 1015, 860, white}, {"3", 1415, 860, black}, {"1", 105, 860, black}},
     {{"9 zone", 935, 860, white}}},
    {"bench_rest_50m",
     30,
     {{850, 850, bg},
      {862, 850, black},
      {863, 850, bg},  // centre ring, 10
      {946, 850, black},
      {947, 850, bg},  // ring 10, 94
      {1226, 850, bg},
      {1227, 850, black},  // inner edge of ring 7, 379
      {1327, 850, white},
      {1328, 850, black},  // ring 6, 475
      {1421, 850, white},
      {1422, 850, bg}},  // ring 5 on the black edge, 569
     {{"10", 797, 860, black},
      {"7", 509, 860, black},
      {"6", 413, 860, white},
      {"5", 317, 860, white}},
     {{"right arm", 883, 860, black}, {"up arm", 841, 819, black}}},
};

INSTANTIATE_TEST_SUITE_P(Faces, PrecisionFaceDrawing, ::testing::ValuesIn(faces),
                         [](const auto& p) { return p.param.face; });

}  // namespace
}  // namespace halvik
