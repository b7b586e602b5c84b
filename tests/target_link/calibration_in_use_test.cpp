// Which calibration locates the next shot after the calibration changes: the one the target gave
// back on its last read, never a copy left from before it.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>

#include "link_test_fixture.h"
#include "location/geometry.h"
#include "protocol/calibration_block.h"
#include "station/when_shot.h"
#include "support/recording_shooting_window.h"
#include "support/scripted_prompter.h"
#include "support/synthetic_frame.h"
#include "target_link/calibration_exchange.h"
#include "target_link/calibration_file.h"
#include "target_link/diagnostics.h"
#include "target_link/port_discovery.h"

namespace halvik::testing {
namespace {

class NoDiagnosticsView : public DiagnosticsView {
  public:
    void set_mic_on(int) override {}
    void set_temperature_text(const std::string&) override {}
    void set_counters_text(const std::string&) override {}
};

class CalibrationInUse : public LinkTest {
  protected:
    CalibrationInUse() {
        port = target_on("/dev/ttyUSB0", target);
        EXPECT_TRUE(try_open_spesific_port(link, "/dev/ttyUSB0"));
        mw.target.fw_version = *target.version;
        get_cal(link);
        mw.practise_window = &window;
    }

    // Fires a shot at (x, y) as the target now hears it and returns where the station put it.
    Point shot_at(double x, double y, const CalibrationRecord& truth) {
        window.shots.clear();
        mw.has_previous_frame = false;  // the same shot again is no duplicate here
        const auto fr = frame_for_shot(x, y, truth, mw.target.f, 190);
        when_shot(mw, clock, fr.ICR1, fr.ICR3, fr.ICR4, fr.ICR5, fr.temp, 0);
        EXPECT_EQ(window.shots.size(), 1u);
        return window.shots.empty() ? Point{1e9, 1e9} : Point{window.shots[0].x, window.shots[0].y};
    }
    static double distance(Point a, Point b) { return std::hypot(a.x - b.x, a.y - b.y); }

    ScriptedTarget target;
    std::shared_ptr<FakeSerialPort> port;
    RecordingShootingWindow window;
    ScriptedPrompter prompter;
};

TEST_F(CalibrationInUse, a_file_read_back_from_the_target_locates_the_next_shot) {
    CalibrationRecord moved = mw.target.calibration();
    moved.M1x -= 4;
    moved.M3y += 3;
    const std::string file = data_file("moved.cal").string();
    prompter.opened_files.otherwise = file;
    write_calibration_file(file, moved);

    ASSERT_TRUE(load_calibration_from_file(link, prompter));

    EXPECT_EQ(mw.target.cal_data(), std::vector<CalibrationRecord>{mw.target.calibration()});
    // The upload rounds each value to its step; the shot lands within that.
    EXPECT_LT(distance(shot_at(30, -40, moved), {30, -40}), 0.1);
}

TEST_F(CalibrationInUse, an_upload_without_read_back_counts_for_shots_from_the_next_read) {
    struct Case {
        const char* what;
        std::function<void()> update;
    };
    NoDiagnosticsView view_rec;
    Diagnostics diagnostics{link, view_rec};
    const Case cases[] = {
        {"temperature calibration",
         [&] {
             mw.status = AppStatus::DIAGNOSE;
             port->feed_at(clock.now() + 0.5, Bytes{1, 1, 1, 1, 200, 0});
             diagnostics.refresh();
             prompter.reals.otherwise = 25.0;
             ASSERT_TRUE(diagnostics.cal_temp(prompter));
             mw.status = AppStatus::PRACTISE;
         }},
        {"fitted calibration",
         [&] {
             // What the self-calibration does with its fit: the working calibration, uploaded.
             CalibrationRecord fitted = mw.target.calibration();
             fitted.M2x += 5;
             fitted.v += 2;
             mw.target.set_calibration(fitted);
             send_cal(link);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const CalibrationRecord last_read = mw.target.calibration_for(0);
        c.update();
        const CalibrationRecord uploaded = mw.target.calibration();
        ASSERT_NE(uploaded, last_read);
        // Until the target gives it back, shots are located with the last read.
        EXPECT_EQ(mw.target.cal_data(), std::vector<CalibrationRecord>{last_read});
        EXPECT_LT(distance(shot_at(30, -40, last_read), {30, -40}), 0.05);

        get_cal(link);
        EXPECT_EQ(mw.target.cal_data(), std::vector<CalibrationRecord>{mw.target.calibration()});
        EXPECT_LT(distance(shot_at(30, -40, uploaded), {30, -40}), 0.1);
    }
}

TEST_F(CalibrationInUse, a_read_that_fails_locates_no_shot_with_the_calibration_before_it) {
    target.answers_calibration = false;
    EXPECT_ANY_THROW(get_cal(link));
    EXPECT_TRUE(mw.target.cal_data().empty());
    const auto fr = frame_for_shot(30, -40, CalibrationRecord{}, mw.target.f, 190);
    EXPECT_THROW(when_shot(mw, clock, fr.ICR1, fr.ICR3, fr.ICR4, fr.ICR5, fr.temp, 0),
                 std::out_of_range);
    EXPECT_TRUE(window.shots.empty());
}

}  // namespace
}  // namespace halvik::testing
