// halvik-tool calibrate, run as the built program on a session archive and a distance file made
// from a group shot at a target whose true calibration is known.

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "calibration/self_calibrate_fixture.h"
#include "target_link/calibration_file.h"
#include "tools/tool_runner.h"

namespace halvik::testing {
namespace {

class CalibrateTool : public ::testing::Test {
  protected:
    CalibrateTool() : folder_(dir_.path().toStdString()) {
        truth_ = air_target_off_nominal();
        truth_.cal.M1x += 0.3;
        truth_.cal.M3x -= 0.2;
        truth_.cal.v += 1.2;
        write_group_archive(folder_ / "group.npz", group_, frames_of(truth_, group_),
                            truth_.readings);
        write_distance_file(folder_ / "holes.csv", group_);
    }

    // `typed` goes to the tool's standard input, which is then closed.
    ToolRun run(QStringList args, const std::string& typed = "") {
        return run_halvik_tool(QStringList{"calibrate"} << args,
                               {.working_dir = dir_.path(), .input = typed, .timeout_ms = 120000});
    }

    std::string read(const std::filesystem::path& file) {
        std::ifstream in(folder_ / file);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    QTemporaryDir dir_;
    std::filesystem::path folder_;
    TrueTarget truth_;
    std::vector<Point> group_ = firing_order_group();
};

TEST_F(CalibrateTool, fits_prints_and_writes_the_calibration_file) {
    const ToolRun r = run({"group.npz", "holes.csv", "--report", "report.pdf"});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    // Fourteen values, one per line, each exactly as "%.18e" prints it.
    std::istringstream lines(read("lastcal.cal"));
    int count = 0;
    for (std::string line; std::getline(lines, line); ++count) {
        char expected[64];
        std::snprintf(expected, sizeof expected, "%.18e", std::stod(line));
        EXPECT_EQ(line, expected);
    }
    EXPECT_EQ(count, 14);

    const CalibrationRecord fitted = read_calibration_file(folder_ / "lastcal.cal");
    // Within half of the fit's 1 m/s speed step (see the workflow tests).
    EXPECT_NEAR(fitted.v, truth_.cal.v, 0.5);
    EXPECT_EQ(fitted.cal_temp, 179);
    // What it prints is the calibration file itself, the summary as comments.
    EXPECT_EQ(parse_calibration(r.out), fitted) << r.out;
    EXPECT_EQ(r.out.rfind(read("lastcal.cal"), 0), 0u) << r.out;
    EXPECT_NE(r.out.find("# final self deviation "), std::string::npos) << r.out;
    EXPECT_TRUE(std::filesystem::exists(folder_ / "report.pdf"));
    // The workflow's notes go to standard error.
    EXPECT_NE(r.err.find("Initial self error: "), std::string::npos) << r.err;
}

TEST_F(CalibrateTool, speed_only_mode_keeps_the_start_calibration_microphones) {
    // A 2 MHz target of the second family.
    TrueTarget slow = truth_;
    slow.f = kSlowTimerRate;
    write_group_archive(folder_ / "slow.npz", group_, frames_of(slow, group_), slow.readings);
    CalibrationRecord start = truth_.cal;
    start.v = 340;
    write_calibration_file(folder_ / "start.cal", start);
    const ToolRun r = run({"slow.npz", "holes.csv", "--mode", "v", "--fw", "1500", "--cal",
                           "start.cal", "-o", "fitted.cal"});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    const CalibrationRecord fitted = read_calibration_file(folder_ / "fitted.cal");
    EXPECT_EQ(fitted.M1x, start.M1x);
    EXPECT_EQ(fitted.M3x, start.M3x);
    EXPECT_NEAR(fitted.v, truth_.cal.v, 0.5);
    EXPECT_NE(r.err.find("using loose limits"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(folder_ / "lastcal.cal"));
}

TEST_F(CalibrateTool, without_a_distance_file_the_distances_are_typed_in_pair_by_pair) {
    const ToolRun from_file = run({"group.npz", "holes.csv", "-o", "file.cal"});
    ASSERT_EQ(from_file.exit_code, 0) << from_file.err;

    // The same distances, as the operator types them: 1-2, 1-3, ..., 4-5.
    std::string typed;
    for (std::size_t a = 0; a < group_.size(); ++a) {
        for (std::size_t b = a + 1; b < group_.size(); ++b) {
            char answer[32];
            std::snprintf(answer, sizeof answer, "%.1f\n",
                          std::hypot(group_[a].x - group_[b].x, group_[a].y - group_[b].y));
            typed += answer;
        }
    }
    const ToolRun typed_in = run({"group.npz", "-o", "typed.cal"}, typed);
    ASSERT_EQ(typed_in.exit_code, 0) << typed_in.err;
    EXPECT_EQ(read_calibration_file(folder_ / "typed.cal"),
              read_calibration_file(folder_ / "file.cal"));
    EXPECT_NE(typed_in.err.find("Enter distance between shots 1 and 2 "), std::string::npos);
    EXPECT_NE(typed_in.err.find("Enter distance between shots 4 and 5 "), std::string::npos);
    EXPECT_TRUE(std::filesystem::exists(folder_ / "cal_report.pdf"));
}

TEST_F(CalibrateTool, failures_and_bad_usage_write_nothing) {
    std::ofstream(folder_ / "three.csv") << "s;1;2;3\n1;0;10;10\n2;;0;30\n3;;;0\n";
    const struct {
        QStringList args;
        int exit_code;
        std::string message;
    } cases[] = {
        {{"missing.npz", "holes.csv"}, 1, "missing.npz: not a session archive: cannot open"},
        {{"group.npz", "three.csv"}, 1, "Shots don't match"},
        {{"group.npz", "holes.csv", "--cal", "none.cal"}, 1, "none.cal"},
        {{}, 2, "usage: halvik-tool calibrate"},
        {{"group.npz", "holes.csv", "more.csv"}, 2, "usage: halvik-tool calibrate"},
        // No distance file and nothing typed: every distance is 0, no group can be rebuilt.
        {{"group.npz"}, 1, "calibration abandoned: loading the shot data"},
        {{"group.npz", "holes.csv", "--mode", "xy"}, 2, "mode is \"all\" or \"v\""},
        {{"group.npz", "holes.csv", "--fw", "1.5"}, 2, "bad firmware version"},
        {{"group.npz", "holes.csv", "-o"}, 2, "-o needs a value"},
    };
    for (const auto& c : cases) {
        const ToolRun r = run(c.args);
        EXPECT_EQ(r.exit_code, c.exit_code) << c.args.join(" ").toStdString();
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_FALSE(std::filesystem::exists(folder_ / "lastcal.cal"));
    }
}

}  // namespace
}  // namespace halvik::testing
