// The whole self-calibration on a synthetic group: a target whose true calibration is known
// shoots five shots, the workflow fits the calibration from the frames and the measured hole
// distances, uploads it, writes the report and replays the group in a fresh window.
//
// Tolerances. Only what the measured distances determine can be recovered: the sound speed and
// the shape of the located group (moving all four microphones together moves every shot alike
// and changes no distance, so the microphone coordinates themselves are not identifiable). The
// distance fit stops once the mean pair error is below 0.1 mm after a speed sweep, and that
// sweep moves in steps of 1 m/s, so the speed lands within half a step (0.5 m/s) of the truth
// and the located distances agree with the true ones within 0.1 mm on average; the hole
// distances handed in are rounded to 0.1 mm, as a caliper reading would be.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "calibration/calibration_launcher.h"
#include "calibration/self_calibrate.h"
#include "protocol/calibration_block.h"
#include "self_calibrate_fixture.h"
#include "support/console_capture.h"

namespace halvik {
namespace {

using namespace halvik::testing;

// Mean absolute difference of the pair distances of two groups of the same size.
double mean_pair_error(const std::vector<Point>& a, const std::vector<Point>& b) {
    const auto da = calc_distances(a);
    const auto db = calc_distances(b);
    double sum = 0;
    int pairs = 0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        for (std::size_t j = i + 1; j < a.size(); ++j) {
            sum += std::abs(da[i][j] - db[i][j]);
            ++pairs;
        }
    }
    return sum / pairs;
}

std::vector<Point> points_of(const ShotList& rows) {
    std::vector<Point> points;
    for (const auto& r : rows) points.push_back({r[0], r[1]});
    return points;
}

std::vector<Point> reversed(std::vector<Point> points) {
    std::reverse(points.begin(), points.end());
    return points;
}

// The text of a PDF as poppler's pdftotext reads it.
std::string pdf_text(const std::filesystem::path& pdf) {
    const std::string command = "pdftotext -layout '" + pdf.string() + "' -";
    std::string text;
    if (FILE* out = popen(command.c_str(), "r")) {
        char buffer[4096];
        for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, out)) > 0;) {
            text.append(buffer, n);
        }
        pclose(out);
    }
    return text;
}

// What the upload of `cal` writes to the port, write by write.
std::vector<Bytes> upload_of(const CalibrationRecord& cal) {
    std::vector<Bytes> writes;
    write_calibration_upload(cal, [&](const Bytes& b) { writes.push_back(b); });
    return writes;
}

// Microphones up to 0.3 mm off, sound 2.6 m/s faster than the temperature model says.
TrueTarget target_needing_both_fits() {
    TrueTarget t = air_target_off_nominal();
    t.cal.M1x += 0.3;
    t.cal.M2y -= 0.25;
    t.cal.M3x -= 0.2;
    t.cal.M4y += 0.3;
    t.cal.v += 1.2;
    return t;
}

struct GroupOnDisk {
    WorkingFolder folder;
    CalibrationStation cs;
    TrueTarget truth;
    std::vector<Point> group = firing_order_group();

    GroupOnDisk(TrueTarget t, std::uint16_t fw_version) : cs(fw_version), truth(std::move(t)) {
        cs.station.main.target.f = truth.f;
        write_group_archive("group.npz", group, frames_of(truth, group), truth.readings);
        write_distance_file("holes.csv", group);
        cs.prompter.opened_files = {"group.npz", "holes.csv"};
    }
};

TEST(SelfCalibrationWorkflow, recovers_speed_and_group_uploads_reports_and_replays) {
    GroupOnDisk g(target_needing_both_fits(), 10);
    FakeWindow& window = g.cs.station.open_window();
    ConsoleCapture console;
    const self_calibrate cal(g.cs.io(&window), "all");

    EXPECT_EQ(g.cs.prompter.asked, (std::vector<std::string>{kRawFileAsked, kDistanceFileAsked}));
    EXPECT_TRUE(g.cs.prompter.shown.empty());
    EXPECT_TRUE(console.contains("using tight limits"));
    // The microphones are off enough to need the self-deviation fit first.
    EXPECT_GT(cal.initial_self_deviation, 0.2);
    EXPECT_TRUE(console.contains("Parameters to error calc 2"));
    EXPECT_LT(cal.final_self_deviation, cal.initial_self_deviation);

    const CalibrationRecord& fitted = g.cs.station.main.target.calibration();
    EXPECT_NEAR(fitted.v, g.truth.cal.v, 0.5);
    EXPECT_EQ(fitted.cal_temp, 179);
    // Located in the order of the frames, newest first.
    EXPECT_LT(mean_pair_error(reversed(points_of(cal.located_centred)), g.group), 0.1);
    // The target received exactly the new working calibration.
    EXPECT_EQ(g.cs.upload_writes(), upload_of(fitted));
    EXPECT_TRUE(console.contains("new cal vals"));

    EXPECT_EQ(g.cs.opener.opened, (std::vector<std::filesystem::path>{"cal_report.pdf"}));
    const std::string report = pdf_text(g.folder.path() / "cal_report.pdf");
    EXPECT_NE(report.find("Calibration report"), std::string::npos) << report;
    char deviation[64];
    std::snprintf(deviation, sizeof deviation, "Average self deviation (mm) %.2f",
                  cal.final_self_deviation);
    EXPECT_NE(report.find(deviation), std::string::npos) << report;

    // Replayed newest first into a new window: the new session holds the group again.
    ASSERT_EQ(g.cs.station.windows.size(), 2u);
    FakeWindow& fresh = g.cs.station.window();
    const Session& session = fresh.session();
    ASSERT_EQ(session.shots.size(), g.group.size());
    // Re-added newest first, so the newest row is the first shot of the group.
    EXPECT_LT(mean_pair_error(points_of(session.shots), g.group), 0.1);
    EXPECT_EQ(fresh.string_count, 5);
    EXPECT_EQ(session.target_numbers, (std::vector<int>(5, 1)));
    EXPECT_EQ(g.cs.station.main.target.good_shots_counter, 5);
    EXPECT_TRUE(fresh.status_text.starts_with("Self deviation ")) << fresh.status_text;
    EXPECT_EQ(fresh.status_colour, "green");
    // Replayed newest first, so the last frame shown is the oldest, read one count below the
    // mean.
    EXPECT_NEAR(fresh.last_temp, 22.0 - kDegreesPerCount, 1e-9);
}

TEST(SelfCalibrationWorkflow, small_initial_self_deviation_skips_the_self_deviation_fit) {
    GroupOnDisk g(air_target_off_nominal(), 10);
    FakeWindow& window = g.cs.station.open_window();
    ConsoleCapture console;
    const self_calibrate cal(g.cs.io(&window), "all");
    EXPECT_LE(cal.initial_self_deviation, 0.2);
    EXPECT_FALSE(console.contains("Parameters to error calc 2"));
    EXPECT_TRUE(console.contains("Error at start "));
    EXPECT_NEAR(g.cs.station.main.target.calibration().v, g.truth.cal.v, 0.5);
}

TEST(SelfCalibrationWorkflow, four_typed_shots_ask_the_six_distances_pair_by_pair) {
    WorkingFolder folder;
    CalibrationStation cs;
    TrueTarget truth = air_target_off_nominal();
    truth.readings.resize(4);
    std::vector<Point> group = firing_order_group();
    group.resize(4);
    cs.station.main.target.f = truth.f;
    write_group_archive("four.npz", group, frames_of(truth, group), truth.readings);
    cs.prompter.opened_files = {"four.npz", std::nullopt};
    std::vector<std::string> expected{kRawFileAsked, kDistanceFileAsked};
    const std::pair<int, int> pairs[] = {{1, 2}, {1, 3}, {1, 4}, {2, 3}, {2, 4}, {3, 4}};
    for (const auto& [a, b] : pairs) {
        const Point& p = group[static_cast<std::size_t>(a - 1)];
        const Point& q = group[static_cast<std::size_t>(b - 1)];
        cs.prompter.reals.push_back(std::round(std::hypot(p.x - q.x, p.y - q.y) * 10) / 10);
        expected.push_back("Manual shot enter|Enter distance between shots " + std::to_string(a) +
                           " and " + std::to_string(b) + " ");
    }
    FakeWindow& window = cs.station.open_window();
    const self_calibrate cal(cs.io(&window), "all");
    EXPECT_EQ(cs.prompter.asked, expected);
    EXPECT_TRUE(cs.prompter.shown.empty());
    // Each answer went to its own pair: the rebuilt group has the holes' distances (newest
    // first, as the frames). A rebuilt hole carries the rounding of several 0.1 mm answers;
    // two answers swapped would be off by centimetres here.
    const DistanceMatrix holes = calc_distances(reversed(group));
    ASSERT_EQ(cal.meas_dist.size(), 4u);
    for (std::size_t a = 0; a < 4; ++a)
        for (std::size_t b = 0; b < 4; ++b)
            EXPECT_NEAR(cal.meas_dist[a][b], holes[a][b], 0.5) << a << "," << b;
    EXPECT_EQ(cs.upload_writes(), upload_of(cs.station.main.target.calibration()));
}

TEST(SelfCalibrationWorkflow, speed_only_mode_uploads_start_microphones_with_fitted_speed) {
    // A 2 MHz target (loose limits) whose working calibration has the true microphones but odd
    // factors and offsets from an earlier calibration; the sound is 3.3 m/s faster.
    TrueTarget truth;
    truth.f = kSlowTimerRate;
    truth.readings = {176, 177, 178, 177, 177};
    truth.cal.M1x = -99.5;
    truth.cal.M3y = 116.0;
    truth.cal.cal_temp = 177;
    truth.cal.v = sound_speed_at_reading(177) + 3.3;
    GroupOnDisk g(truth, 1500);
    CalibrationRecord working = truth.cal;
    working.v = 340;
    working.vx_13 = 1.02;
    working.offset_24 = 0.4;
    working.cal_temp = 190;
    g.cs.station.main.target.set_calibration(working);
    FakeWindow& window = g.cs.station.open_window();
    ConsoleCapture console;
    const self_calibrate cal(g.cs.io(&window), "v");

    EXPECT_TRUE(console.contains("using loose limits"));
    EXPECT_FALSE(console.contains("Parameters to error calc 2"));
    const CalibrationRecord& sent = g.cs.station.main.target.calibration();
    EXPECT_EQ(sent.M1x, working.M1x);
    EXPECT_EQ(sent.M1y, working.M1y);
    EXPECT_EQ(sent.M3y, working.M3y);
    EXPECT_EQ(sent.M4x, working.M4x);
    EXPECT_NEAR(sent.v, truth.cal.v, 0.5);
    EXPECT_EQ(sent.cal_temp, 177);
    EXPECT_EQ(sent.vx_13, 1.0);
    EXPECT_EQ(sent.vx_24, 1.0);
    EXPECT_EQ(sent.offset_13, 0.0);
    EXPECT_EQ(sent.offset_24, 0.0);
    EXPECT_EQ(g.cs.upload_writes(), upload_of(sent));
}

TEST(SelfCalibrationWorkflow, speed_only_mode_on_an_air_target_starts_from_the_defaults) {
    // Microphones far enough off that mode "all" would run the self-deviation fit, and a
    // working calibration that differs from the defaults: the air target starts from the
    // defaults and mode "v" moves no microphone.
    GroupOnDisk g(target_needing_both_fits(), 10);
    CalibrationRecord working;
    working.M1x = -99.0;
    working.M4y = 116.0;
    working.v = 340;
    working.vx_24 = 1.03;
    working.offset_13 = 0.7;
    working.cal_temp = 190;
    g.cs.station.main.target.set_calibration(working);
    FakeWindow& window = g.cs.station.open_window();
    ConsoleCapture console;
    const self_calibrate cal(g.cs.io(&window), "v");

    EXPECT_GT(cal.initial_self_deviation, 0.2);
    EXPECT_FALSE(console.contains("Parameters to error calc 2"));
    CalibrationRecord expected;  // the air target's defaults
    expected.v = g.cs.station.main.target.calibration().v;
    expected.cal_temp = 179;
    EXPECT_EQ(g.cs.station.main.target.calibration(), expected);
    EXPECT_EQ(g.cs.upload_writes(), upload_of(expected));
}

// Mode "v" keeps the default microphones of an air target, so the replay's self deviation
// grows with how far the true microphones are from them.
TEST(SelfCalibrationWorkflow, replay_status_colour_follows_the_self_deviation) {
    struct Case {
        double microphones_off;  // mm
        const char* colour;
    };
    for (const Case c : {Case{0.0, "green"}, Case{1.0, "yellow"}, Case{2.0, "red"}}) {
        TrueTarget truth = air_target_off_nominal();
        truth.cal.M1x += c.microphones_off;
        truth.cal.M2y -= c.microphones_off;
        truth.cal.M3x -= c.microphones_off / 2;
        GroupOnDisk g(truth, 10);
        FakeWindow& window = g.cs.station.open_window();
        ConsoleCapture console;
        const self_calibrate cal(g.cs.io(&window), "v");

        FakeWindow& fresh = g.cs.station.window();
        ASSERT_EQ(fresh.session().shots.size(), g.group.size()) << c.microphones_off;
        char text[64];
        std::snprintf(text, sizeof text, "Self deviation %.1fmm", fresh.last_shot_accuracy);
        EXPECT_EQ(fresh.status_text, text) << c.microphones_off;
        EXPECT_EQ(fresh.status_colour, c.colour)
            << c.microphones_off << ": " << fresh.last_shot_accuracy;
    }
}

TEST(SelfCalibrationWorkflow, temperature_model_of_the_mean_reading) {
    struct Case {
        double reading;
        double v;
    };
    for (const Case c : {Case{82, 331.3}, Case{179, 345.238}, Case{130.5, 338.2690}}) {
        EXPECT_NEAR(sound_speed_at_reading(c.reading), c.v, 1e-3) << c.reading;
    }
}

// The "c" key: the session saves its autosave file and starts the launcher; cancelling the file
// questions takes that file and asks for every distance.
TEST(SelfCalibrationWorkflow, key_c_calibrates_the_live_session_with_typed_distances) {
    WorkingFolder folder;
    CalibrationStation cs;
    const TrueTarget truth = target_needing_both_fits();
    const auto group = firing_order_group();
    const auto frames = frames_of(truth, group);
    cs.prompter.opened_files = {std::nullopt, std::nullopt};
    for (std::size_t a = 0; a < group.size(); ++a) {
        for (std::size_t b = a + 1; b < group.size(); ++b) {
            const double d = std::hypot(group[a].x - group[b].x, group[a].y - group[b].y);
            cs.prompter.reals.push_back(std::round(d * 10) / 10);
        }
    }
    SelfCalibrationLauncher launcher(cs.station.main, cs.prompter, &cs.link, cs.opener);
    cs.station.services.calibration = &launcher;
    FakeWindow& live = cs.station.open_window();
    for (std::size_t i = 0; i < group.size(); ++i) {
        live.record_frame(
            {static_cast<std::uint16_t>(frames[i][0]), static_cast<std::uint16_t>(frames[i][1]),
             static_cast<std::uint16_t>(frames[i][2]), static_cast<std::uint16_t>(frames[i][3])},
            truth.readings[i], 0);
        live.append_target_number(1);
        live.add_shot(group[i].x, group[i].y);
    }
    ConsoleCapture console;
    live.session().self_cal("all");

    EXPECT_TRUE(std::filesystem::exists(folder.path() / "shot_data.npz"));
    EXPECT_EQ(live.calibrating_labels, 1);
    std::vector<std::string> expected{kRawFileAsked, kDistanceFileAsked};
    for (int a = 1; a <= 5; ++a) {
        for (int b = a + 1; b <= 5; ++b) {
            expected.push_back("Manual shot enter|Enter distance between shots " +
                               std::to_string(a) + " and " + std::to_string(b) + " ");
        }
    }
    EXPECT_EQ(cs.prompter.asked, expected);
    EXPECT_TRUE(cs.prompter.shown.empty());
    ASSERT_TRUE(launcher.autocal);
    EXPECT_NEAR(cs.station.main.target.calibration().v, truth.cal.v, 0.5);
    EXPECT_EQ(cs.upload_writes(), upload_of(cs.station.main.target.calibration()));
    ASSERT_EQ(cs.station.windows.size(), 2u);
    EXPECT_EQ(cs.station.window().status_text, "Calibration succesfull");
    EXPECT_EQ(cs.station.window().session().shots.size(), 5u);
}

}  // namespace
}  // namespace halvik
