// A calibration group fired by the virtual target over a real pseudo-terminal, through the
// station's intake, saved as a session archive and calibrated with the workflow: the located
// distances of the same group fired again must agree better with the true hole distances.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <vector>

#include "calibration/self_calibrate.h"
#include "intake_fixture.h"
#include "support/measured_group.h"

namespace halvik::testing {
namespace {

// Six holes a few centimetres across, without symmetry, in firing order.
const std::vector<Point> kHoles{{-12, 8}, {15, 21}, {4, -17}, {-20, -5}, {9, 3}, {-3, 30}};

// Where the target's microphones really are: each a few tenths of a millimetre off the nominal
// places the station starts with, and sound a little faster than the reading says.
CalibrationRecord displaced_truth() {
    CalibrationRecord c;
    c.v = sound_speed_at_reading(c.cal_temp) + 1.2;
    c.M1x += 0.4;
    c.M1y -= 0.3;
    c.M2x -= 0.35;
    c.M2y -= 0.45;
    c.M3x -= 0.4;
    c.M3y += 0.3;
    c.M4x += 0.3;
    c.M4y += 0.5;
    return c;
}

double mean_distance_error(const std::vector<Point>& located) {
    return compare_distances(calc_distances(located), calc_distances(kHoles))->error;
}

class CalibrationOnPty : public IntakeOnPty {
  protected:
    void SetUp() override {
        connect(20);  // an air target: 16 MHz, tight limits
        target->with([](sim::FirmwareModel& m) { m.true_calibration = displaced_truth(); });
    }

    // Fires the group and returns where the station located its shots, firing order.
    std::vector<Point> fire_group() {
        const std::size_t first = window.shots.size();
        for (const Point& hole : kHoles) {
            const std::size_t before = window.shots.size();
            target->shot(hole.x, hole.y);
            EXPECT_TRUE(poll_until([&] { return window.shots.size() == before + 1; }))
                << "shot at " << hole.x << ", " << hole.y << " not located";
        }
        std::vector<Point> located;
        for (std::size_t i = first; i < window.shots.size(); ++i) {
            located.push_back({window.shots[i].x, window.shots[i].y});
        }
        return located;
    }

    // The archive a session keeps of the group the station located.
    void write_archive(const std::filesystem::path& file, const std::vector<Point>& located) {
        std::vector<std::array<int, 4>> raw;
        std::vector<int> readings;
        for (const auto& frame : window.frames) {
            raw.push_back(
                {frame.captures[0], frame.captures[1], frame.captures[2], frame.captures[3]});
            readings.push_back(frame.temp);
        }
        write_group_archive(file, located, raw, readings);
    }
};

TEST_F(CalibrationOnPty, calibrating_a_displaced_target_reduces_the_located_distance_error) {
    const std::vector<Point> before = fire_group();
    ASSERT_EQ(before.size(), kHoles.size());
    ASSERT_EQ(window.frames.size(), kHoles.size());

    const std::filesystem::path archive = dir.root() / "group.npz";
    const std::filesystem::path distances = dir.root() / "holes.csv";
    write_archive(archive, before);
    write_distance_file(distances, kHoles);

    SelfCalibrationIO io(mw);
    io.raw_file = archive;
    io.distance_file = distances;
    io.report_file = dir.root() / "cal_report.pdf";
    const self_calibrate cal(io, "all");
    EXPECT_EQ(mw.target.calibration(), cal.candidate());
    EXPECT_TRUE(std::filesystem::exists(dir.root() / "cal_report.pdf"));

    // The station reads the new calibration back from the target and shoots the group again.
    mw.target.use_calibration(mw.target.calibration());
    const std::vector<Point> after = fire_group();
    ASSERT_EQ(after.size(), kHoles.size());

    const double error_before = mean_distance_error(before);
    const double error_after = mean_distance_error(after);
    std::printf("located-distance error: before %.3f mm, after %.3f mm\n", error_before,
                error_after);
    std::printf("self deviation: before %.3f mm, after %.3f mm\n", cal.initial_self_deviation,
                cal.final_self_deviation);
    RecordProperty("distance_error_before_mm", std::to_string(error_before));
    RecordProperty("distance_error_after_mm", std::to_string(error_after));
    EXPECT_LT(error_after, 0.7 * error_before);
    EXPECT_NEAR(mw.target.calibration().v, displaced_truth().v, 0.5);
}

}  // namespace
}  // namespace halvik::testing
