// Shot acceptance from the frame to the session: filters, temperature, firmware families,
// limits, accuracy verdicts, series, scaling. Frames are built from true shot positions.

#include "station/when_shot.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "location/locate_frame.h"
#include "support/console_capture.h"
#include "support/fake_serial_port.h"
#include "support/recording_shooting_window.h"
#include "support/synthetic_frame.h"
#include "support/temp_data_dir.h"
#include "support/virtual_clock.h"

namespace halvik::testing {
namespace {

// Runs when_shot against a fake port, a virtual clock and a recording window. Frames are computed
// from the target's own calibration and timer rate, so a located shot can be compared with the
// position it was built from.
class WhenShot : public ::testing::Test {
  protected:
    WhenShot() : mw(Settings_data(data.data_dir())) {
        port = std::make_shared<FakeSerialPort>("/dev/ttyUSB0", &clock);
        mw.target.attach(port);
        mw.target.use_calibration(CalibrationRecord{});
        mw.practise_window = &window;
    }

    // Uses the calibration and timer rate in force at the time of the call, so a test that changes
    // the version or the calibration must decide which comes first. The default reading of 175
    // counts stands for 22 degrees and a sound speed of 344 m/s.
    SyntheticFrame frame_at(double x, double y, int temp = 175, double start = 10000) {
        return frame_for_shot(x, y, mw.target.cal_data()[0], mw.target.f, temp, start);
    }
    // ICR1, ICR3, ICR4 and ICR5 are the captures of microphones 1, 2, 3 and 4 in that order, so
    // S13 comes from ICR1 - ICR4 and S24 from ICR3 - ICR5. The closing 0 is the port.
    void shoot(const SyntheticFrame& fr) {
        when_shot(mw, clock, fr.ICR1, fr.ICR3, fr.ICR4, fr.ICR5, fr.temp, 0);
    }
    // Version and timer rate have to change together: the version selects the limits, while the
    // rate turns counts into millimetres both in the built frame and in the location.
    void use_version(std::uint16_t version) {
        mw.target.fw_version = version;
        mw.target.f = timer_rate_for_version(version, mw.target.f);
    }

    // Declared before mw because members are constructed in this order and mw reads its settings
    // from this directory.
    TempDataDir data;
    MainWindow mw;
    VirtualClock clock{0};
    std::shared_ptr<FakeSerialPort> port;
    RecordingShootingWindow window;
    ConsoleCapture console;
};

TEST_F(WhenShot, accepted_shot_passes_every_step_and_reaches_the_session) {
    const auto fr = frame_at(10, -20);
    shoot(fr);

    // The single byte "e" is the acknowledgement sent back to the target for a frame.
    EXPECT_EQ(port->written_text(), std::vector<std::string>{"e"});
    EXPECT_DOUBLE_EQ(clock.paused_total(), 0.1);
    ASSERT_EQ(window.frames.size(), 1u);
    EXPECT_EQ(window.frames[0].captures, fr.captures());
    EXPECT_EQ(window.frames[0].temp, 175);
    EXPECT_EQ(window.frames[0].port, 0);
    ASSERT_EQ(window.shots.size(), 1u);
    EXPECT_NEAR(window.shots[0].x, 10, 0.05);
    EXPECT_NEAR(window.shots[0].y, -20, 0.05);
    // The frame is recorded before it is located, and the shot is stored before on_Shot runs.
    EXPECT_EQ(window.calls, (std::vector<std::string>{"record_frame", "add_shot", "on_Shot"}));
    EXPECT_EQ(window.status_text, "Detection accuracy OK");
    EXPECT_EQ(window.status_colour, "green");
    EXPECT_LT(window.last_shot_accuracy, 1.0);
    EXPECT_DOUBLE_EQ(window.last_temp, 22.0);
    EXPECT_EQ(window.string_count, 1);
    EXPECT_EQ(window.target_numbers, std::vector<int>{1});
    EXPECT_EQ(mw.target.received_shots_counter, 1);
    EXPECT_EQ(mw.target.good_shots_counter, 1);
    EXPECT_EQ(mw.ICR4_p, fr.ICR4);
}

TEST_F(WhenShot, a_shot_whose_paper_feed_fails_is_still_counted_as_good) {
    // The window throws from on_Shot, which comes after add_shot and after the good shot is
    // counted, so both results survive the exception.
    window.fail_on_shot = true;
    EXPECT_THROW(shoot(frame_at(10, -20)), SerialError);
    EXPECT_EQ(window.shots.size(), 1u);
    EXPECT_EQ(mw.target.good_shots_counter, 1);
}

TEST_F(WhenShot, late_shot_records_a_miss_without_counting_a_frame) {
    // A frame of zeros that also has a zero temperature reading means a late shot. With a real
    // reading, as in the ghost test below, the same captures are merely acknowledged.
    when_shot(mw, clock, 0, 0, 0, 0, 0, 0);
    EXPECT_EQ(port->written_text(), std::vector<std::string>{"e"});
    EXPECT_EQ(window.calls, (std::vector<std::string>{"late_shot", "add_miss", "on_Miss"}));
    EXPECT_EQ(mw.target.received_shots_counter, 0);
    EXPECT_EQ(clock.pause_count(), 0);
}

TEST_F(WhenShot, ghost_frame_is_only_acknowledged) {
    when_shot(mw, clock, 0, 0, 0, 0, 175, 0);
    EXPECT_EQ(port->written_text(), std::vector<std::string>{"e"});
    EXPECT_TRUE(window.calls.empty());
    EXPECT_EQ(mw.target.received_shots_counter, 0);
    EXPECT_TRUE(console.contains("Abandon ghost shot"));
}

TEST_F(WhenShot, repeated_captures_are_dropped_until_another_frame_came_between) {
    const auto first = frame_at(10, 20);
    const auto other = frame_at(-30, 5);
    shoot(first);
    shoot(first);
    EXPECT_TRUE(console.contains("Abandon dublicate shot"));
    EXPECT_EQ(mw.target.received_shots_counter, 1);
    EXPECT_EQ(window.frames.size(), 1u);
    shoot(other);
    // The frame is accepted again because only the frame directly before is compared, and that is
    // now the other one.
    shoot(first);
    EXPECT_EQ(mw.target.received_shots_counter, 3);
    EXPECT_EQ(mw.target.good_shots_counter, 3);
    EXPECT_EQ(port->writes().size(), 4u);  // every frame is acknowledged
}

TEST_F(WhenShot, implausible_reading_warns_about_the_sensor_in_red_and_goes_on) {
    for (int temp : {5, 600}) {
        window.status_writes.clear();
        // The two rounds use different positions, so the second frame cannot be taken for a repeat
        // of the first.
        const auto fr = frame_at(temp == 5 ? 12 : -12, 40, temp);
        shoot(fr);
        ASSERT_FALSE(window.status_writes.empty());
        // The warning is the first write because the reading is checked before the shot is
        // located.
        EXPECT_EQ(window.status_writes.front(), "check temperature sensor") << temp;
        // The shot's green accuracy verdict must not bury the warning.
        EXPECT_EQ(window.status_text, "check temperature sensor") << temp;
        EXPECT_EQ(window.status_colour, "red") << temp;
    }
    EXPECT_EQ(mw.target.good_shots_counter, 2);
}

TEST_F(WhenShot, sensor_warning_only_beyond_10_and_500_counts) {
    // The bounds themselves are still plausible: 10 and 500 give no warning, 9 and 501 do.
    const struct {
        int temp;
        bool warned;
    } cases[] = {{9, true}, {10, false}, {500, false}, {501, true}};
    double x = -30;
    for (const auto& c : cases) {
        window.status_writes.clear();
        // x moves through -15, 0, 15 and 30, which keeps every frame different from the one before
        // it.
        shoot(frame_at(x += 15, 25, c.temp));
        const bool warned = std::find(window.status_writes.begin(), window.status_writes.end(),
                                      "check temperature sensor") != window.status_writes.end();
        EXPECT_EQ(warned, c.warned) << c.temp;
    }
    EXPECT_EQ(mw.target.good_shots_counter, 4);
}

TEST_F(WhenShot, sound_speed_follows_the_temperature_reading) {
    const CalibrationRecord cal;
    EXPECT_DOUBLE_EQ(sound_speed_at(cal, 175), 344.0);
    EXPECT_DOUBLE_EQ(frame_temperature(cal, 175), 22.0);
    // 272 is 97 counts above 175, which makes 23 degrees more, and 23 * 0.606 m/s gives the 13.938
    // m/s.
    EXPECT_NEAR(sound_speed_at(cal, 272), 344.0 + 13.938, 1e-9);
    EXPECT_NEAR(frame_temperature(cal, 272), 45.0, 1e-12);

    // A frame from a warm range is located with the warm speed of sound.
    shoot(frame_at(60, -70, 272));
    EXPECT_NEAR(window.last_temp, 45.0, 1e-12);
    ASSERT_EQ(window.shots.size(), 1u);
    // With 344 m/s in place of 357.938 the path differences would be about 4 percent too small,
    // which moves a shot this far out by much more than 0.05 mm.
    EXPECT_NEAR(window.shots[0].x, 60, 0.05);
    EXPECT_NEAR(window.shots[0].y, -70, 0.05);
}

TEST(CalibratedDifferences, diagonals_get_offset_then_factor_and_sides_the_mean_factor) {
    CalibrationRecord cal;
    cal.offset_13 = 0.5, cal.vx_13 = 1.1;
    cal.offset_24 = -0.25, cal.vx_24 = 1.05;
    // The fields run S12, S13, S14, S23, S24, S34. S13 becomes (40 + 0.5) * 1.1 = 44.55 and S24
    // becomes (-20 - 0.25) * 1.05 = -21.2625.
    const PathDifferences raw{10, 40, -8, 6, -20, 4};
    const PathDifferences s = calibrate_differences(cal, raw);
    EXPECT_NEAR(s.S13, 40.5 * 1.1, 1e-12);
    EXPECT_NEAR(s.S24, -20.25 * 1.05, 1e-12);
    // The four sides scale by the mean of the two factors and get no offset.
    EXPECT_NEAR(s.S12, 10 * 1.075, 1e-12);
    EXPECT_NEAR(s.S14, -8 * 1.075, 1e-12);
    EXPECT_NEAR(s.S23, 6 * 1.075, 1e-12);
    EXPECT_NEAR(s.S34, 4 * 1.075, 1e-12);
}

TEST_F(WhenShot, frame_is_located_with_the_offsets_of_its_targets_calibration) {
    // Built before the calibration is shifted, so the captures still describe the unshifted target
    // and the 3 mm offset enters only when the shot is located.
    const auto fr = frame_at(10, 20);
    CalibrationRecord shifted = mw.target.calibration_for(0);
    shifted.offset_13 = 3.0;
    mw.target.use_calibration(shifted);
    mw.settings.allowed_error = 1e9;  // the sides no longer agree with the shifted diagonal
    shoot(fr);
    ASSERT_EQ(window.shots.size(), 1u);
    // The shot lies on the 1-3 branch of the captured difference plus 3 mm.
    const CalibrationRecord& c = mw.target.cal_data()[0];
    const auto& p = window.shots[0];
    // The capture difference divided by the timer rate is a time; times 344 m/s and 1000 it is a
    // path difference in millimetres.
    const double S13 = (fr.ICR1 - fr.ICR4) * 344.0 * 1000 / mw.target.f + 3.0;
    EXPECT_NEAR(exact_differences(c, {p.x, p.y}).S13, S13, 1e-6);
    // Guards against a pass in which the offset has no effect: the shot must have moved visibly
    // from where the frame was built.
    EXPECT_GT(std::hypot(p.x - 10, p.y - 20), 1.0);
}

TEST(PlausibilityLimits, strictly_greater_than_the_family_limit_is_refused) {
    struct Case {
        std::uint16_t version;
        PathDifferences s;
        bool passes;
    };
    // The differences are listed as S12, S13, S14, S23, S24, S34 and compared by magnitude.
    // Version 0 allows 200 mm on the diagonals S13 and S24 but 180 mm on the sides, so 190 passes
    // as S13 while 185 fails as S12. Version 1500 allows 600 mm and version 2500 allows 2000 mm
    // throughout; version 3500 accepts even 1e6.
    const Case cases[] = {
        {0, {0, -250, 0, 0, 0, 0}, false},
        {0, {0, -190, 0, 0, 0, 0}, true},
        {0, {0, 200, 0, 0, -200, 0}, true},
        {0, {185, 0, 0, 0, 0, 0}, false},
        {0, {0, 0, -180, 180, 0, 180}, true},
        {0, {0, 0, 0, 0, 0, 180.001}, false},
        {1500, {599, 599, 599, 599, 599, 599}, true},
        {1500, {0, 0, 0, 0, 601, 0}, false},
        {2500, {1999, -1999, 0, 0, 0, 0}, true},
        {2500, {0, 0, 2000.5, 0, 0, 0}, false},
        {3500, {1e6, -1e6, 1e6, 1e6, 1e6, 1e6}, true},
    };
    for (const auto& c : cases) {
        const auto family = firmware_family(c.version);
        // A version that belongs to no family yields an empty result, which must not be
        // dereferenced below.
        ASSERT_TRUE(family);
        EXPECT_EQ(within_limits(*family, c.s), c.passes)
            << "version " << c.version << " S12 " << c.s.S12 << " S13 " << c.s.S13;
    }
}

TEST_F(WhenShot, shot_beyond_the_limits_is_a_bad_shot_that_still_counts_its_frame) {
    // Far outside the face: S13 is about 300 mm, beyond the 200 mm of family 0.
    EXPECT_THROW(shoot(frame_at(250, 250)), BadShot);
    EXPECT_EQ(window.status_text, "Bad shot received, abandon...");
    EXPECT_EQ(window.status_colour, "red");
    // Acknowledging, counting and recording the frame all come before the limit check, so a
    // refused shot still leaves these traces.
    EXPECT_EQ(mw.target.received_shots_counter, 1);
    EXPECT_EQ(window.frames.size(), 1u);
    EXPECT_TRUE(window.shots.empty());
    EXPECT_EQ(port->written_text(), std::vector<std::string>{"e"});
}

TEST_F(WhenShot, biathlon_target_reports_its_sanity_check) {
    use_version(2500);
    // 12000 counts at 2 MHz between microphones 1 and 2 are 2064 mm, beyond the 2000 mm limit.
    EXPECT_THROW(when_shot(mw, clock, 10000, 22000, 10000, 10000, 175, 0), BadShot);
    EXPECT_TRUE(console.contains("sanity check for biathlon"));
}

TEST_F(WhenShot, target_in_no_family_has_every_frame_refused) {
    // The exact thousands lie between the families, which is why versions such as 1500 and 2500
    // are used elsewhere.
    for (std::uint16_t version :
         {std::uint16_t{1000}, std::uint16_t{2000}, std::uint16_t{3000}, std::uint16_t{4000}}) {
        use_version(version);
        // Adding the version to the start shifts the captures each time. A repeated frame would be
        // dropped quietly as a duplicate and would not throw BadShot.
        EXPECT_THROW(shoot(frame_at(5, 5, 175, 10000 + version)), BadShot) << version;
    }
    EXPECT_TRUE(window.shots.empty());
    EXPECT_EQ(mw.target.received_shots_counter, 4);
}

TEST_F(WhenShot, captures_that_cannot_be_paired_across_the_wrap_are_a_bad_shot) {
    // Microphone 2 is 30000 counts later than the other three. The frame is counted before its
    // captures are paired, hence the 1 below.
    EXPECT_THROW(when_shot(mw, clock, 30000, 60000, 30000, 30000, 175, 0), BadShot);
    EXPECT_EQ(mw.target.received_shots_counter, 1);
}

TEST_F(WhenShot, slow_timer_family_locates_within_its_tolerance) {
    use_version(1500);
    ASSERT_DOUBLE_EQ(mw.target.f, 2'000'000.0);
    // A shot near the timer wrap, to use the wrapped differences as well.
    shoot(frame_for_shot(-55, 75, mw.target.cal_data()[0], mw.target.f, 175, 65000));
    ASSERT_EQ(window.shots.size(), 1u);
    // One count at 2 MHz is 344 * 1000 / 2000000 = 0.172 mm of sound travel, so rounding to whole
    // counts calls for a wider tolerance than the 0.05 mm used with the faster timer.
    EXPECT_NEAR(window.shots[0].x, -55, 0.3);
    EXPECT_NEAR(window.shots[0].y, 75, 0.3);
}

// Largest residual of the main crossing's two equations at p, with the path differences of
// the frame's counts (M2-M4, or M2-M3 on a supersonic target).
double crossing_residual(const CalibrationRecord& c, const SyntheticFrame& fr, double f, Point p,
                         bool supersonic = false) {
    // Holds only for a reading of 175 counts and a calibration without offsets or factors, because
    // 344 m/s is fixed here and no correction is applied.
    const double mm_per_count = 344.0 * 1000 / f;
    auto d = [&](double x, double y) { return std::hypot(p.x - x, p.y - y); };
    // The captures are subtracted as they are, without undoing a timer wrap, so the frame passed
    // in must not cross the wrap.
    const double s13 = (fr.ICR1 - fr.ICR4) * mm_per_count;
    const double r13 = d(c.M1x, c.M1y) - d(c.M3x, c.M3y) - s13;
    const double r2 = supersonic
                          ? d(c.M2x, c.M2y) - d(c.M3x, c.M3y) - (fr.ICR3 - fr.ICR4) * mm_per_count
                          : d(c.M2x, c.M2y) - d(c.M4x, c.M4y) - (fr.ICR3 - fr.ICR5) * mm_per_count;
    // Taking the larger of the two makes a small result mean that both branches pass through p.
    return std::max(std::abs(r13), std::abs(r2));
}

TEST_F(WhenShot, precise_location_puts_the_shot_on_the_crossing_of_its_counts) {
    const auto plain = frame_at(33.3, -47.1, 175, 10000.3);
    shoot(plain);
    // The setting is read for each shot, so the first shot stays with the search alone and the
    // second is refined.
    mw.settings.precise_location = true;
    const auto precise = frame_at(-61.7, 12.9, 175, 20000.6);
    shoot(precise);
    ASSERT_EQ(window.shots.size(), 2u);
    // The residuals are taken against the whole counts and not against the position the frame was
    // built from, since rounding the captures moves the crossing slightly away from it.
    const CalibrationRecord& c = mw.target.cal_data()[0];
    // The search stops within its tolerance; the refinement reaches the crossing.
    EXPECT_GT(crossing_residual(c, plain, mw.target.f, {window.shots[0].x, window.shots[0].y}),
              1e-6);
    EXPECT_LT(crossing_residual(c, precise, mw.target.f, {window.shots[1].x, window.shots[1].y}),
              1e-9);
    EXPECT_EQ(window.status_text, "Detection accuracy OK");
    EXPECT_FALSE(console.contains("did not converge"));
}

TEST(MachCorrection, supersonic_sound_front_travels_at_c_over_cos_mu) {
    // At 688 m/s the bullet flies at twice the speed of sound, so sin(mu) = 344 / 688 = 0.5, mu is
    // 30 degrees and the front travels at 344 / 0.866 = 397.2 m/s.
    EXPECT_NEAR(*mach_corrected_speed(344, 688), 344 / std::cos(pi / 6), 1e-6);
    EXPECT_NEAR(*mach_corrected_speed(344, 688), 397.2, 0.05);
    // Below the speed of sound the sine would exceed 1 and no angle exists, so the result is
    // empty.
    EXPECT_FALSE(mach_corrected_speed(344, 300));
}

// Adds the supersonic firmware family and its microphone layout to the fixture. Both are set in
// the constructor, so they are in force before a test builds its first frame.
class SupersonicTarget : public WhenShot {
  protected:
    SupersonicTarget() {
        use_version(3500);
        // A layout with microphone 4 well above microphone 3, so their captures time the
        // bullet's flight.
        CalibrationRecord c = mw.target.calibration_for(0);
        // Microphone 4 sits 200 mm higher than microphone 3, and this height divided by the time
        // between their captures is the bullet speed. At equal heights that speed would be zero.
        c.M1x = -100, c.M1y = -100, c.M2x = 100, c.M2y = -100;
        c.M3x = 100, c.M3y = 100, c.M4x = -100, c.M4y = 300;
        mw.target.use_calibration(c);
    }
};

TEST_F(SupersonicTarget, position_uses_the_mach_corrected_speed_and_shows_the_bullet_speed) {
    const CalibrationRecord& c = mw.target.cal_data()[0];
    const double x = 0, y = 0;
    const auto d = microphone_distances(c, x, y);
    const double d3 = d[2], d4 = d[3];
    // The bullet speed the captures show is g times the sound front's speed; the front's speed
    // is c / cos(mu) with sin(mu) = c / V, so it is c * sqrt(1 + 1 / g^2).
    const double g = std::abs(c.M4y - c.M3y) / std::abs(d4 - d3);
    // At the centre d3 is 141.4 mm and d4 is 316.2 mm, so g = 200 / 174.8 = 1.144. The front then
    // travels at 456.9 m/s and the bullet speed shown is about 522.7 m/s.
    const double front = 344.0 * std::sqrt(1 + 1 / (g * g));
    const auto fr = frame_for_shot(x, y, c, mw.target.f, 175, 10000, front);
    shoot(fr);

    ASSERT_EQ(window.shots.size(), 1u);
    EXPECT_NEAR(window.shots[0].x, x, 0.5);
    EXPECT_NEAR(window.shots[0].y, y, 0.5);
    // Millimetres over 1000 give metres and counts over the timer rate give seconds, so the
    // quotient is in m/s.
    const double shown =
        std::abs(c.M4y - c.M3y) / 1000 / (std::abs(fr.ICR5 - fr.ICR4) / mw.target.f);
    // rfind with position 0 matches only at the start of the text. The prefix is 13 characters
    // long, which is where the number parsed below begins.
    ASSERT_EQ(window.status_text.rfind("Bullet speed:", 0), 0u) << window.status_text;
    EXPECT_NEAR(std::stod(window.status_text.substr(13)), shown, 1e-3);
    EXPECT_NEAR(shown, g * front, 0.01 * g * front);
    EXPECT_EQ(window.last_shot_accuracy, 0);  // no control figure without side crossings
}

TEST_F(SupersonicTarget, main_crossing_pairs_m1_m3_with_m2_m3_and_ignores_m4s_position) {
    // Microphone 4's capture is set by the bullet's flight from microphone 3 (200 mm in 400
    // counts: 1000 m/s), not by the sound front's distance, so only the pairs that leave
    // microphone 4 out find the shot; pairing M2 with M4 would put it near (-27, 17).
    const CalibrationRecord& c = mw.target.cal_data()[0];
    // With a bullet at 1000 m/s, sin(mu) is 0.344 and the front travels at about 366.4 m/s.
    const double front = 344.0 / std::cos(std::asin(344.0 / 1000.0));
    auto fr = frame_for_shot(20, -30, c, mw.target.f, 175, 10000, front);
    // Replaces the sound-front capture computed for microphone 4 with one that is 400 counts after
    // microphone 3, which is 0.2 ms at 2 MHz.
    fr.ICR5 = static_cast<std::uint16_t>(fr.ICR4 + 400);
    shoot(fr);

    ASSERT_EQ(window.shots.size(), 1u) << window.status_text;
    EXPECT_NEAR(window.shots[0].x, 20, 0.2);
    EXPECT_NEAR(window.shots[0].y, -30, 0.2);
    EXPECT_EQ(window.status_text, "Bullet speed:1000.000000");
}

TEST_F(SupersonicTarget, precise_location_refines_the_m1_m3_m2_m3_crossing) {
    mw.settings.precise_location = true;
    const double front = 344.0 / std::cos(std::asin(344.0 / 1000.0));
    auto fr = frame_for_shot(20, -30, mw.target.cal_data()[0], mw.target.f, 175, 10000, front);
    fr.ICR5 = static_cast<std::uint16_t>(fr.ICR4 + 400);
    shoot(fr);
    ASSERT_EQ(window.shots.size(), 1u) << window.status_text;
    // The scale uses the speed of the front, not 344 m/s, because that is the speed at which the
    // captures were spread over the microphones.
    const double mm_per_count = front * 1000 / mw.target.f;
    const CalibrationRecord& c = mw.target.cal_data()[0];
    const Point p{window.shots[0].x, window.shots[0].y};
    auto d = [&](double x, double y) { return std::hypot(p.x - x, p.y - y); };
    EXPECT_NEAR(d(c.M1x, c.M1y) - d(c.M3x, c.M3y), (fr.ICR1 - fr.ICR4) * mm_per_count, 1e-6);
    EXPECT_NEAR(d(c.M2x, c.M2y) - d(c.M3x, c.M3y), (fr.ICR3 - fr.ICR4) * mm_per_count, 1e-6);
}

// In the second frame 14000 - 10200 = 3800 counts are 1.9 ms at 2 MHz. Over 200 mm that is about
// 105 m/s, well below the speed of sound.
TEST_F(SupersonicTarget, bullet_speed_that_cannot_be_formed_means_no_shot_detected) {
    // Equal captures at microphones 3 and 4: no flight time.
    EXPECT_THROW(when_shot(mw, clock, 10000, 10100, 10200, 10200, 175, 0), ShotNotDetected);
    // A flight slower than sound: no Mach angle.
    EXPECT_THROW(when_shot(mw, clock, 10000, 10100, 10200, 14000, 175, 0), ShotNotDetected);
    EXPECT_TRUE(window.shots.empty());
}

TEST(AccuracyVerdict, allowed_error_and_warning_treshold_are_inclusive_bounds) {
    struct Case {
        double e, allowed, warning;
        bool debug;
        AccuracyVerdict verdict;
    };
    // An error equal to the warning threshold is already fair, and one equal to the allowed error
    // is still accepted. Debug lifts only the refusal, so 50.0 becomes fair while 0.2 stays good
    // although it exceeds its allowed 0.1. NaN needs its own verdict because every ordered
    // comparison with it is false.
    const Case cases[] = {
        {0.99, 5, 1.0, false, AccuracyVerdict::good},
        {1.0, 5, 1.0, false, AccuracyVerdict::fair},
        {5.0, 5, 1.0, false, AccuracyVerdict::fair},
        {5.01, 5, 1.0, false, AccuracyVerdict::too_inaccurate},
        {50.0, 5, 1.0, true, AccuracyVerdict::fair},
        {0.2, 0.1, 1.0, true, AccuracyVerdict::good},
        {std::nan(""), 5, 1.0, false, AccuracyVerdict::not_a_number},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(accuracy_verdict(c.e, c.allowed, c.warning, c.debug), c.verdict)
            << c.e << " allowed " << c.allowed << " debug " << c.debug;
    }
}

// A frame whose microphone 1 capture is 200 counts (4.3 mm) late: the five crossings disagree.
class DistortedFrame : public WhenShot {
  protected:
    SyntheticFrame distorted() {
        auto fr = frame_at(20, 30);
        fr.ICR1 = static_cast<std::uint16_t>(fr.ICR1 + 200);
        return fr;
    }
    // The self deviation of the distorted frame, measured with the check switched off.
    double measured_deviation() {
        // Lets the shot through whatever its deviation is. The value stays in force after the
        // return, so a test that needs a tighter limit has to set it afterwards.
        mw.settings.allowed_error = 1e9;
        shoot(distorted());
        EXPECT_EQ(window.shots.size(), 1u);
        const double e = window.last_shot_accuracy;
        // The next distorted frame has the same captures and would otherwise be dropped as a
        // duplicate.
        mw.has_previous_frame = false;
        // Assigned in place, so the pointer held by mw stays valid. The target's counters are not
        // reset by this.
        window = RecordingShootingWindow{};
        return e;
    }
};

TEST_F(DistortedFrame, deviation_beyond_allowed_error_drops_the_shot_unless_debug_is_on) {
    const double e = measured_deviation();
    ASSERT_GT(e, 1.0);

    // Half the measured deviation is certain to be exceeded by the same frame.
    mw.settings.allowed_error = e / 2;
    shoot(distorted());
    EXPECT_TRUE(window.shots.empty());
    EXPECT_EQ(window.status_text, "Bad shot data, abandoning shot");
    EXPECT_EQ(window.status_colour, "red");
    EXPECT_EQ(window.frames.size(), 1u);

    mw.has_previous_frame = false;
    mw.settings.debug = true;
    // The deviation was asserted to be above 1.0, so with the refusal lifted the verdict must be
    // fair and not good.
    mw.settings.warning_treshold = 1.0;
    shoot(distorted());
    ASSERT_EQ(window.shots.size(), 1u);
    EXPECT_DOUBLE_EQ(window.last_shot_accuracy, e);
    EXPECT_EQ(window.status_text, "Detection accuracy fair, check condition of paper/rubber");
    EXPECT_EQ(window.status_colour, "red");
    char shown[64];
    std::snprintf(shown, sizeof shown, "Self deviation %.1fmm", e);
    // The deviation text is searched among all writes because the accuracy verdict replaces it as
    // the current status.
    EXPECT_NE(std::find(window.status_writes.begin(), window.status_writes.end(), shown),
              window.status_writes.end());
}

TEST_F(DistortedFrame, allowed_error_equal_to_the_deviation_still_accepts_the_shot) {
    const double e = measured_deviation();
    mw.settings.allowed_error = e;
    shoot(distorted());
    EXPECT_EQ(window.shots.size(), 1u);
    EXPECT_DOUBLE_EQ(window.last_shot_accuracy, e);
    // Remembered as a baseline, because the counter already includes the shot fired by
    // measured_deviation.
    const int accepted = mw.target.good_shots_counter;

    mw.has_previous_frame = false;
    // The next representable value below e, the smallest possible tightening. It works because the
    // same frame gives exactly the same deviation each time.
    mw.settings.allowed_error = std::nextafter(e, 0.0);
    shoot(distorted());
    EXPECT_EQ(window.shots.size(), 1u);
    EXPECT_EQ(window.status_text, "Bad shot data, abandoning shot");
    EXPECT_EQ(mw.target.good_shots_counter, accepted);
}

TEST_F(DistortedFrame, warning_treshold_at_the_deviation_itself_is_fair) {
    const double e = measured_deviation();
    // The allowed error is still 1e9 from the measurement, so only the warning threshold decides
    // here.
    mw.settings.warning_treshold = e;
    shoot(distorted());
    EXPECT_EQ(window.status_text, "Detection accuracy fair, check condition of paper/rubber");
    EXPECT_EQ(window.status_colour, "red");
}

TEST_F(DistortedFrame, centring_correction_moves_the_shot_but_not_its_self_deviation) {
    const double e = measured_deviation();
    mw.settings.allowed_error = 1e9;
    shoot(distorted());
    const auto plain = window.shots.at(0);
    mw.has_previous_frame = false;
    // The correction shifts the stored position only; an unchanged deviation shows that it plays
    // no part in comparing the crossings.
    window.correction = {3.0, -4.0};
    shoot(distorted());
    const auto corrected = window.shots.at(1);
    EXPECT_NEAR(corrected.x - plain.x, 3.0, 1e-12);
    EXPECT_NEAR(corrected.y - plain.y, -4.0, 1e-12);
    EXPECT_DOUBLE_EQ(window.last_shot_accuracy, e);
}

TEST_F(WhenShot, side_crossing_without_a_point_accepts_the_shot_without_a_control_figure) {
    // A shot near (-90, -80) whose microphone 3 capture came 2400 counts (52 mm) early: the main
    // crossing exists, but the 1-4 and 1-2 branches no longer meet.
    const SyntheticFrame fr{11685, 18993, 20260, 19092, 175};
    mw.settings.allowed_error = 0.001;  // no figure, so nothing to hold against it
    window.last_shot_accuracy = 0.75;   // the previous shot's figure
    shoot(fr);

    EXPECT_TRUE(console.contains("Unable to calculate control"));
    ASSERT_EQ(window.shots.size(), 1u);
    EXPECT_EQ(mw.target.good_shots_counter, 1);
    EXPECT_EQ(window.string_count, 1);
    // Without a new figure the window keeps the old one, so this value does not belong to the
    // latest shot.
    EXPECT_EQ(window.last_shot_accuracy, 0.75);
    for (const auto& text : window.status_writes) {
        EXPECT_EQ(text.find("Self deviation"), std::string::npos) << text;
        EXPECT_EQ(text.find("Detection accuracy"), std::string::npos) << text;
    }
    // The shot lies where the main crossing puts it: on the 1-3 branch, and near the 2-4 one.
    const CalibrationRecord& c = mw.target.cal_data()[0];
    const auto& p = window.shots[0];
    const double mm_per_count = 344.0 * 1000 / mw.target.f;
    const double S13 = (fr.ICR1 - fr.ICR4) * mm_per_count;
    const double S24 = (fr.ICR3 - fr.ICR5) * mm_per_count;
    const PathDifferences at_shot = exact_differences(c, {p.x, p.y});
    // S13 is met almost exactly, whereas S24 is met only as closely as the search tolerance
    // allows, hence the much wider bound on the next line.
    EXPECT_NEAR(at_shot.S13, S13, 1e-6);
    EXPECT_NEAR(at_shot.S24, S24, 0.1);
}

TEST_F(WhenShot, eleventh_counted_shot_starts_a_new_series_on_a_cleared_face) {
    for (bool clear : {true, false}) {
        mw.settings.clear_on_new_string = clear;
        window = RecordingShootingWindow{};
        // The position changes with every shot so that none is dropped as a duplicate and all
        // eleven are counted.
        for (int i = 0; i < 11; ++i) shoot(frame_at(-50 + 10 * i, 3 * i + (clear ? 0 : 1)));
        // A series holds ten shots; the eleventh restarts the count at 1 whether or not the face
        // is cleared.
        EXPECT_EQ(window.string_count, 1);
        const auto clears = std::count(window.calls.begin(), window.calls.end(), "clearTarget");
        EXPECT_EQ(clears, clear ? 1 : 0);
        if (clear) {
            // The face is cleared before the eleventh shot is drawn.
            const auto at = std::find(window.calls.begin(), window.calls.end(), "clearTarget");
            EXPECT_EQ(std::count(window.calls.begin(), at, "on_Shot"), 10);
        }
    }
}

TEST_F(WhenShot, sighters_in_practice_leave_the_series_count_alone) {
    // Sighters are located and stored like other shots but do not advance the series, so the count
    // stays at the 4 set below.
    window.sighters_practise = true;
    window.string_count = 4;
    shoot(frame_at(1, 2));
    shoot(frame_at(3, 4));
    EXPECT_EQ(window.string_count, 4);
    EXPECT_EQ(window.shots.size(), 2u);
}

TEST_F(WhenShot, shooting_distance_scales_the_position_and_target_number_is_recorded) {
    mw.target.target_numbers = {7};
    // The factor is 100 / scale: at 50 a shot at 30 mm is reported at 60 mm, at 200 it is reported
    // at 15 mm.
    const struct { double scale, factor; } cases[] = {{100, 1}, {50, 2}, {200, 0.5}};
    for (const auto& c : cases) {
        mw.settings.scale = c.scale;
        // Each round fires the same frame, which the duplicate check would drop from the second
        // round on.
        mw.has_previous_frame = false;
        window.shots.clear();
        shoot(frame_at(30, -40));
        ASSERT_EQ(window.shots.size(), 1u);
        // The tolerance grows with the factor because the location error is scaled along with the
        // position.
        EXPECT_NEAR(window.shots[0].x, 30 * c.factor, 0.05 * c.factor) << c.scale;
        EXPECT_NEAR(window.shots[0].y, -40 * c.factor, 0.05 * c.factor) << c.scale;
    }
    EXPECT_EQ(window.target_numbers, (std::vector<int>{7, 7, 7}));
    // Each shot came with its covariance, scaled twice by the distance factor.
    ASSERT_EQ(window.covariances.size(), 3u);
    for (int i = 0; i < 3; ++i) EXPECT_GT(window.covariances[i][0], 0) << i;
    // A covariance is a product of two lengths, so the factor enters squared: 2 gives 4 times the
    // value and 0.5 gives a quarter.
    EXPECT_NEAR(window.covariances[1][0], 4 * window.covariances[0][0],
                1e-9 * window.covariances[0][0]);
    EXPECT_NEAR(window.covariances[2][1], window.covariances[0][1] / 4,
                1e-9 * window.covariances[0][1]);
}

TEST(ShootingDistance, position_is_divided_by_the_distance_ratio_without_rounding_drift) {
    // Multiplying by the reciprocal of the ratio instead would turn 2.7 mm into 2.6999..., which
    // truncated scores then read as the lower tenth.
    const struct {
        double scale, x, y, expect_x, expect_y;
    } cases[] = {
        {70, 1.89, -3.78, 2.7, -5.4},
        {150, 2.55, 1.95, 1.7, 1.3},
        {40, 0.68, -0.92, 1.7, -2.3},
        {100, -12.34, 5.6, -12.34, 5.6},
    };
    for (const auto& c : cases) {
        const Point p = scale_position({c.x, c.y}, c.scale);
        // Compared exactly, since a tolerance would let 2.6999... pass for 2.7. For example, 1.89
        // divided by 70 / 100 must give 2.7 itself.
        EXPECT_EQ(p.x, c.expect_x) << c.scale;
        EXPECT_EQ(p.y, c.expect_y) << c.scale;
    }
}

TEST_F(WhenShot, window_closed_during_the_pause_leaves_the_frame_counted_but_unused) {
    // Falls within the pause of 0.1 s, after the frame was counted and before it is recorded. The
    // window pointer therefore has to be read again after the pause.
    clock.schedule(0.05, [this] { mw.practise_window = nullptr; });
    shoot(frame_at(10, 10));
    EXPECT_EQ(mw.target.received_shots_counter, 1);
    EXPECT_TRUE(window.frames.empty());
    EXPECT_EQ(mw.target.good_shots_counter, 0);
}

TEST_F(WhenShot, acknowledge_that_cannot_be_written_stops_before_anything_is_counted) {
    // The acknowledgement is the first step for a frame, so a failed write leaves both the
    // counters and the window untouched.
    port->stall_next_write();
    EXPECT_THROW(shoot(frame_at(10, 10)), SerialError);
    EXPECT_EQ(mw.target.received_shots_counter, 0);
    EXPECT_TRUE(window.calls.empty());
}

}  // namespace
}  // namespace halvik::testing
