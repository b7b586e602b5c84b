// The workflow's inputs on their own: rebuilding a group from measured distances and the shot
// distance file.

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

#include "calibration/self_calibrate.h"
#include "self_calibrate_fixture.h"
#include "support/console_capture.h"

namespace halvik {
namespace {

using namespace halvik::testing;

// Checks the two ways measured distances enter the calibration: `load_shot_distances` turns a
// semicolon-separated file into a symmetric matrix, and `calc_group` turns such a matrix into hole
// positions. Rebuilt positions have their own frame, with shot 1 at the origin and shot 2 on the
// positive x axis, so points are compared directly only where the expected layout is already in
// that frame. Input that cannot be used either gives an empty result with a console message or
// throws `CalibrationInputError`, and the tests pin down which.
void expect_points(const std::vector<Point>& got, const std::vector<Point>& want) {
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
        EXPECT_NEAR(got[i].x, want[i].x, 1e-9) << "shot " << i + 1;
        EXPECT_NEAR(got[i].y, want[i].y, 1e-9) << "shot " << i + 1;
    }
}

// Indices count from 0, so `d12` is the distance between shots 2 and 3. The result is symmetric
// with a zero diagonal, whatever lengths are passed, even impossible ones.
DistanceMatrix three(double d01, double d02, double d12) {
    return {{0, d01, d02}, {d01, 0, d12}, {d02, d12, 0}};
}

// Shot 3 gets x = (30² + 40² - 50²) / (2 * 30) = 0 and y = +40.
TEST(CalcGroup, rebuilds_a_right_triangle_from_its_sides) {
    expect_points(*self_calibrate::calc_group(three(30, 40, 50)), {{0, 0}, {30, 0}, {0, 40}});
}

TEST(CalcGroup, rebuilt_group_has_the_measured_distances_on_both_sides_of_the_axis) {
    // Shots 4 and 5 lie on the other side of the line through shots 1 and 2 from shot 3.
    const std::vector<Point> group = {{-12, 8}, {15, 21}, {4, 30}, {-20, -5}, {9, 3}};
    const auto measured = calc_distances(group);
    const auto rebuilt = self_calibrate::calc_group(measured);
    ASSERT_TRUE(rebuilt);
    // The rebuilt group is shifted and turned against the original, so only the pair distances can
    // be compared.
    const auto d = calc_distances(*rebuilt);
    for (std::size_t a = 0; a < group.size(); ++a) {
        for (std::size_t b = 0; b < group.size(); ++b) {
            EXPECT_NEAR(d[a][b], measured[a][b], 1e-9) << a + 1 << "-" << b + 1;
        }
    }
    // Distances alone cannot tell a group from its mirror image; shot 3 settles it by taking the
    // positive side.
    EXPECT_GT((*rebuilt)[2].y, 0);
}

TEST(CalcGroup, a_tie_between_the_mirror_points_takes_the_negative_one) {
    // Shot 3 on the axis: both mirror points of shot 4 are equally far from it.
    const std::vector<Point> group = {{0, 0}, {30, 0}, {60, 0}, {10, 20}};
    // Shot 4 may be (10, 20) or (10, -20), both sqrt(50² + 20²) = 53.85 from shot 3, so the
    // distances fit either way and only the tie rule decides.
    expect_points(*self_calibrate::calc_group(calc_distances(group)),
                  {{0, 0}, {30, 0}, {60, 0}, {10, -20}});
}

TEST(CalcGroup, refuses_what_is_not_a_group) {
    ConsoleCapture console;
    // Two rows of three columns: not square, hence not symmetrical.
    EXPECT_FALSE(self_calibrate::calc_group({{0, 1, 2}, {1, 0, 3}}));
    EXPECT_TRUE(console.contains("Input not symmetrical"));
    EXPECT_FALSE(self_calibrate::calc_group({{0, 10}, {10, 0}}));
    EXPECT_TRUE(console.contains("Too few shots"));

    struct Bad {
        DistanceMatrix d;
        const char* message;
    };
    // 10 + 10 is shorter than 30, so the sides cannot meet; a zero distance between shots 1 and 2
    // leaves no axis to build on.
    for (const Bad& bad : {Bad{three(10, 10, 30), "do not form a triangle"},
                           Bad{three(0, 10, 10), "at the same place"}}) {
        try {
            self_calibrate::calc_group(bad.d);
            ADD_FAILURE() << bad.message;
        } catch (const CalibrationInputError& e) {
            EXPECT_NE(std::string(e.what()).find(bad.message), std::string::npos) << e.what();
        }
    }
    // Three holes in a line are a group (a flat triangle).
    expect_points(*self_calibrate::calc_group(three(10, 30, 20)), {{0, 0}, {10, 0}, {30, 0}});
}

class DistanceFile : public ::testing::Test {
  protected:
    std::filesystem::path write(const std::string& text) {
        const auto file = folder_.path() / "holes.csv";
        // Binary mode keeps the `\r\n` of the test text unchanged on each platform, and the
        // temporary stream closes at the end of the statement, so the file is complete before it
        // is read.
        std::ofstream(file, std::ios::binary) << text;
        return file;
    }

  private:
    WorkingFolder folder_;
};

TEST_F(DistanceFile, reads_the_entries_right_of_the_diagonal_only) {
    // The lower triangle and the diagonal may hold anything; Windows line ends, blanks and a
    // trailing empty line are fine.
    const auto d = self_calibrate::load_shot_distances(
        write("shot; 1; 2; 3\r\n#1;9; 30.5 ;40\r\n#2;junk;9;50.25\r\n#3;;;9\r\n\r\n"));
    // Each entry is mirrored below the diagonal and the 9s on it become 0. Exact comparison works
    // because 30.5 and 50.25 have exact binary forms.
    EXPECT_EQ(d, (DistanceMatrix{{0, 30.5, 40}, {30.5, 0, 50.25}, {40, 50.25, 0}}));
}

TEST_F(DistanceFile, a_file_of_a_right_triangle_rebuilds_its_three_holes) {
    const auto d =
        self_calibrate::load_shot_distances(write("shot;1;2;3\n1;0;30;40\n2;30;0;50\n3;40;50;0\n"));
    expect_points(*self_calibrate::calc_group(d), {{0, 0}, {30, 0}, {0, 40}});
}

TEST_F(DistanceFile, malformed_files_are_refused_with_the_place) {
    struct Case {
        const char* text;
        const char* message;
    };
    const Case cases[] = {
        {"", "is empty"},
        {"shots\n", "names no shot"},
        {"s;1;2;3\n1;0;30;40\n2;;0;50\n", "names 3 shots but has 2 distance lines"},
        {"s;1;2;3\n1;0;30;4O\n2;;0;50\n3;;;0\n", "shots 1 and 3 (line 2, field 4)"},
        {"s;1;2;3\n1;0;30;40\n2;;0;-5\n3;;;0\n", "shots 2 and 3"},
        {"s;1;2;3\n1;0;30;40\n2;;0\n3;;;0\n", "shots 2 and 3"},
        {"s;1;2;3\n1;0;30,5;40\n2;;0;50\n3;;;0\n", "shots 1 and 2"},  // decimal comma
    };
    for (const Case& c : cases) {
        try {
            self_calibrate::load_shot_distances(write(c.text));
            ADD_FAILURE() << c.text;
        } catch (const CalibrationInputError& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
    // A file that cannot be opened raises the same exception type as a malformed one.
    EXPECT_THROW(self_calibrate::load_shot_distances("no/such/holes.csv"), CalibrationInputError);
}

}  // namespace
}  // namespace halvik
