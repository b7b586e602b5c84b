// halvik-tool locate, run as the built program on frames built from known shot positions.

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "core/models.h"
#include "support/measured_group.h"
#include "support/synthetic_frame.h"
#include "tools/tool_runner.h"

namespace halvik::testing {
namespace {

// Checks the positions and refusals the locate command prints for frames whose true shot position
// is mostly known beforehand. A test builds a frame for a position, hands its four counts and
// temperature reading to the tool as arguments, and parses the printed line back into numbers to
// compare. The session tests store several frames in one archive instead and expect the same text
// as one run per frame gives.
ToolRun run_locate(const SyntheticFrame& fr, QStringList options = {}) {
    QStringList args{"locate"};
    args << options;
    // The list needs a single element type, so the 16-bit counts are widened to int to match the
    // reading.
    for (int v : {int{fr.ICR1}, int{fr.ICR3}, int{fr.ICR4}, int{fr.ICR5}, fr.temp}) {
        args << QString::number(v);
    }
    return run_halvik_tool(args);
}

// A saved session holding `frames` (oldest first, as the session stores them), every position
// at the centre.
void write_session(const std::filesystem::path& file, const std::vector<SyntheticFrame>& frames) {
    std::vector<std::array<int, 4>> raw;
    std::vector<int> readings;
    for (const auto& fr : frames) {
        raw.push_back({fr.ICR1, fr.ICR3, fr.ICR4, fr.ICR5});
        readings.push_back(fr.temp);
    }
    write_group_archive(file, std::vector<Point>(frames.size()), raw, readings);
}

struct Printed {
    double x = 0, y = 0;
    // Kept as text because the tool prints a dash when it has no figure.
    std::string deviation;
};
Printed parse(const std::string& out) {
    std::istringstream in(out);
    Printed p;
    in >> p.x >> p.y >> p.deviation;
    // A refusal text does not start with a number, so it fails here and shows what was printed.
    // The failure is not fatal: the caller still gets a Printed and goes on.
    EXPECT_TRUE(in) << out;
    return p;
}

TEST(LocateTool, prints_the_position_of_a_frame_with_four_decimals) {
    const CalibrationRecord cal;
    const auto run = run_locate(frame_for_shot(-37.5, 52.25, cal, kDefaultTimerRate, 175));
    ASSERT_EQ(run.exit_code, 0) << run.out;
    const Printed p = parse(run.out);
    EXPECT_NEAR(p.x, -37.5, 0.05);
    EXPECT_NEAR(p.y, 52.25, 0.05);
    EXPECT_LT(std::stod(p.deviation), 1.0);
    // Four decimals on each number.
    const auto first = run.out.substr(0, run.out.find(' '));
    // Counts the characters after the point: "-37.5012" has 8, the point is at index 3, and 8 - 3
    // - 1 = 4.
    EXPECT_EQ(first.size() - first.find('.') - 1, 4u) << run.out;

    // A warm frame: the tool compensates the sound speed for the reading.
    const auto warm = run_locate(frame_for_shot(70, -20, cal, kDefaultTimerRate, 260));
    const Printed w = parse(warm.out);
    EXPECT_NEAR(w.x, 70, 0.05);
    EXPECT_NEAR(w.y, -20, 0.05);
}

TEST(LocateTool, precise_puts_the_position_on_the_crossing_of_the_frames_counts) {
    const CalibrationRecord c;
    struct Case {
        QStringList options;
        double f;
    };
    for (const Case& k : {Case{{"--precise"}, kDefaultTimerRate},
                          Case{{"--fw", "1500", "--precise"}, kSlowTimerRate}}) {
        const auto fr = frame_for_shot(-37.5, 52.25, c, k.f, 175, 12345.4);
        // Metres per second times 1000, divided by counts per second, gives millimetres per count:
        // at 16 MHz 344000 / 16000000 = 0.0215.
        const double mm_per_count = 344.0 * 1000 / k.f;
        // How far a printed point is from the crossing. On it, the difference of the distances to
        // microphones 1 and 3 equals their count difference in millimetres, and likewise for 2 and
        // 4. The larger of the two mismatches is returned, so both curves have to be met.
        auto residual = [&](const Printed& p) {
            auto d = [&](double x, double y) { return std::hypot(p.x - x, p.y - y); };
            return std::max(
                std::abs(d(c.M1x, c.M1y) - d(c.M3x, c.M3y) - (fr.ICR1 - fr.ICR4) * mm_per_count),
                std::abs(d(c.M2x, c.M2y) - d(c.M4x, c.M4y) - (fr.ICR3 - fr.ICR5) * mm_per_count));
        };
        QStringList plain_options = k.options;
        // Only --precise is taken out: a --fw option must stay, or the plain run would read the
        // frame at another timer rate.
        plain_options.removeAll("--precise");
        const Printed plain = parse(run_locate(fr, plain_options).out);
        const auto run = run_locate(fr, k.options);
        ASSERT_EQ(run.exit_code, 0) << run.out;
        // Rounding moves each coordinate by at most 0.00005, so the point by about 0.00007 and a
        // difference of two distances by at most 0.00014, which fits the 2e-4 allowed below.
        const Printed precise = parse(run.out);
        // Printed with four decimals: the crossing to the rounding of its coordinates.
        EXPECT_LT(residual(precise), 2e-4) << k.options.join(" ").toStdString();
        // The plain position must miss the crossing measurably, otherwise the test would pass even
        // if the option changed nothing.
        EXPECT_GT(residual(plain), 1e-3) << k.options.join(" ").toStdString();
    }
}

TEST(LocateTool, shot_without_a_control_figure_prints_a_dash_for_it) {
    // Microphone 3's capture is 52 mm early: the main crossing exists, one side crossing not.
    const auto run = run_locate(SyntheticFrame{11685, 18993, 20260, 19092, 175});
    // A missing side crossing is no refusal: the position is still printed with exit code 0, and
    // the dash keeps the line at three fields for parse.
    ASSERT_EQ(run.exit_code, 0) << run.out;
    const Printed p = parse(run.out);
    EXPECT_EQ(p.deviation, "-");
    EXPECT_LT(p.x, -60);
    EXPECT_LT(p.y, -50);
}

TEST(LocateTool, firmware_version_selects_the_timer_rate_and_the_family) {
    const CalibrationRecord cal;
    const auto fr = frame_for_shot(25, 25, cal, kSlowTimerRate, 175);
    const Printed p = parse(run_locate(fr, {"--fw", "1500"}).out);
    EXPECT_NEAR(p.x, 25, 0.3);
    EXPECT_NEAR(p.y, 25, 0.3);
    // Read at the 16 MHz rate of version 0, the same frame is far off.
    const auto as_version_0 = run_locate(fr);
    // Either outcome will do, a refusal or a wrong position. The order matters: parse would record
    // a failure on a refusal text, so it runs only after exit code 0.
    EXPECT_TRUE(as_version_0.exit_code != 0 || std::abs(parse(as_version_0.out).x - 25) > 5)
        << as_version_0.out;
}

TEST(LocateTool, calibration_file_moves_the_microphones) {
    CalibrationRecord cal;
    cal.M1x = -90.5, cal.M2x = 110.25, cal.M3y = 130.0, cal.M4y = 101.0, cal.v = 340.5;
    QTemporaryDir dir;
    const std::string file = (std::filesystem::path(dir.path().toStdString()) / "lastcal.cal");
    {
        // The inner block closes the stream, so the values are flushed to disk before the tool
        // reads them.
        std::ofstream out(file);
        out << "# measured on the range\n";
        for (double v : cal.values()) {
            char line[64];
            // 19 significant digits, more than the 17 a double needs to read back unchanged.
            std::snprintf(line, sizeof line, "%.18e\n", v);
            out << line;
        }
    }
    const auto fr = frame_for_shot(-15, -45, cal, kDefaultTimerRate, 175);
    const Printed with = parse(run_locate(fr, {"--cal", QString::fromStdString(file)}).out);
    EXPECT_NEAR(with.x, -15, 0.05);
    EXPECT_NEAR(with.y, -45, 0.05);
    // The same frame without the file must be refused or land over 1 mm away, which shows that the
    // calibration was really used.
    const auto plain = run_locate(fr);
    EXPECT_TRUE(plain.exit_code != 0 ||
                std::hypot(parse(plain.out).x + 15, parse(plain.out).y + 45) > 1.0)
        << plain.out;

    const auto missing = run_locate(fr, {"--cal", QString::fromStdString(file + ".none")});
    EXPECT_EQ(missing.exit_code, 1);
}

TEST(LocateTool, refusals_print_the_station_texts) {
    const CalibrationRecord cal;
    auto distorted = frame_for_shot(20, 30, cal, kDefaultTimerRate, 175);
    // The sum is an int and has to be narrowed back to the 16-bit count. At 0.0215 mm per count,
    // 800 counts make 17.2 mm.
    distorted.ICR1 = static_cast<std::uint16_t>(distorted.ICR1 + 800);  // 17 mm late
    SyntheticFrame no_flight_time{10000, 10100, 10200, 10200, 175};
    const struct {
        SyntheticFrame frame;
        QStringList options;
        std::string text;
    } cases[] = {
        {frame_for_shot(250, 250, cal, kDefaultTimerRate, 175),
         {},
         "Bad shot received, abandon..."},
        {frame_for_shot(5, 5, cal, kDefaultTimerRate, 175),
         {"--fw", "1000"},
         "Bad shot received, abandon..."},
        {distorted, {}, "Bad shot data, abandoning shot"},
        {no_flight_time, {"--fw", "3500"}, "Cannot detect shot"},
    };
    for (const auto& c : cases) {
        const auto run = run_locate(c.frame, c.options);
        EXPECT_EQ(run.exit_code, 1) << c.text;
        // A refusal goes to standard output, in the place of the position, and must be the only
        // line there; the exit code tells the two apart.
        EXPECT_EQ(run.out, c.text + "\n");
    }
}

TEST(LocateSessionTool, prints_one_line_per_frame_as_the_single_frame_form_does) {
    const CalibrationRecord cal;
    const struct {
        QStringList options;
        double f;
    } setups[] = {{{}, kDefaultTimerRate}, {{"--fw", "1500"}, kSlowTimerRate}};
    for (const auto& setup : setups) {
        SCOPED_TRACE(setup.options.join(' ').toStdString());
        const std::vector<SyntheticFrame> frames{
            frame_for_shot(-37.5, 52.25, cal, setup.f, 175),
            SyntheticFrame{0, 0, 0, 0, 0},                // a late shot
            frame_for_shot(250, 250, cal, setup.f, 175),  // beyond the limits
            frame_for_shot(70, -20, cal, setup.f, 260),   // a warm frame
        };
        QTemporaryDir dir;
        const auto file = std::filesystem::path(dir.path().toStdString()) / "session.npz";
        write_session(file, frames);

        QStringList args{"locate", "--session", QString::fromStdString(file.string())};
        args << setup.options;
        const auto batch = run_halvik_tool(args);
        // Refused frames do not fail the batch, though the frame beyond the limits ends a single
        // run with code 1.
        EXPECT_EQ(batch.exit_code, 0) << batch.out;
        std::string expected;
        // Single runs supply the expected text whatever their exit code, so refusal lines count
        // too, in the order of the frames.
        for (const auto& fr : frames) expected += run_locate(fr, setup.options).out;
        EXPECT_EQ(batch.out, expected);

        // Equal output alone would also pass if both forms were wrong in the same way, so the
        // first two lines are checked against known results.
        std::istringstream lines(batch.out);
        std::string first, second;
        std::getline(lines, first);
        std::getline(lines, second);
        const Printed p = parse(first);
        EXPECT_NEAR(p.x, -37.5, 0.3);
        EXPECT_NEAR(p.y, 52.25, 0.3);
        EXPECT_EQ(second, "Late shot !");
    }
}

TEST(LocateSessionTool, an_unreadable_session_fails_and_a_frame_beside_it_is_a_usage_error) {
    QTemporaryDir dir;
    const auto missing = QString::fromStdString(
        (std::filesystem::path(dir.path().toStdString()) / "none.npz").string());
    const auto run = run_halvik_tool({"locate", "--session", missing});
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_EQ(run.out, "");
    // The session is missing here too, yet the code is 2 and not 1: the usage error wins over the
    // unreadable file.
    EXPECT_EQ(run_halvik_tool({"locate", "--session", missing, "1", "2", "3", "4", "5"}).exit_code,
              2);
}

TEST(LocateTool, bad_arguments_are_usage_errors) {
    // In turn: one number too few, a count above the 16-bit limit of 65535, and a firmware version
    // that is not a number.
    for (const QStringList& args : {QStringList{"locate", "1", "2", "3", "4"},
                                    QStringList{"locate", "1", "2", "3", "70000", "175"},
                                    QStringList{"locate", "--fw", "x", "1", "2", "3", "4", "5"}}) {
        EXPECT_EQ(run_halvik_tool(args).exit_code, 2) << args.join(' ').toStdString();
    }
}

}  // namespace
}  // namespace halvik::testing
