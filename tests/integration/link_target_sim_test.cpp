// The virtual target itself: its shots obey the station's geometry (path differences computed
// by the station from its captures match the true ones, also across the timer wrap), it keeps
// what it is sent, and its odd frames arrive as the intake expects them.

#include <gtest/gtest.h>

#include <cmath>

#include "firmware_model.h"
#include "link_fixture.h"
#include "location/geometry.h"
#include "protocol/calibration_block.h"
#include "protocol/firmware.h"
#include "protocol/shot_frame.h"
#include "shot_physics.h"

namespace halvik::testing {
namespace {

// This is the true straight path, worked out independently of the station's location code so that
// the two can be compared.
double distance(double x, double y, double mx, double my) {
    return std::hypot(x - mx, y - my);
}

TEST(VirtualTargetPhysics, station_path_differences_match_the_true_geometry) {
    CalibrationRecord cal;
    cal.M1x = -98.5;
    cal.v = 341.0;
    struct Case {
        double x, y;
        std::uint16_t temp;
        double rate;
        double timer_start;  // near 65535 the captures wrap
    };
    // The starts near the end make the captures straddle the wrap. From 65530 only 5 counts are
    // left, which at 2 MHz is 2.5 microseconds or less than 1 mm of sound path.
    const Case cases[] = {
        {0, 0, 175, 16e6, 100},     {35.5, -12.25, 175, 16e6, 65000}, {-80, 90, 230, 2e6, 65530},
        {120, 40, 120, 2e6, 30000}, {-5, -100, 175, 16e6, 64990},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.x << ", " << c.y << " from " << c.timer_start);
        const auto t = sim::shot_captures(cal, c.x, c.y, c.temp, c.rate, c.timer_start);
        // The station's temperature correction of the sound speed.
        const double v = cal.v + (c.temp - cal.cal_temp) * 0.606 * 23.0 / 97.0;
        // The six differences come in the pair order 1-2, 1-3, 1-4, 2-3, 2-4, 3-4, which the
        // expectations below follow.
        const auto S = differences(v, c.rate, t[0], t[1], t[2], t[3]);
        const double d1 = distance(c.x, c.y, cal.M1x, cal.M1y);
        const double d2 = distance(c.x, c.y, cal.M2x, cal.M2y);
        const double d3 = distance(c.x, c.y, cal.M3x, cal.M3y);
        const double d4 = distance(c.x, c.y, cal.M4x, cal.M4y);
        // The factor 1000 turns metres into the millimetres of the coordinates. At about 341 m/s
        // one count is some 0.02 mm at 16 MHz and 0.17 mm at 2 MHz, so the slow timer gets the
        // wider limit.
        const double tolerance = v * 1000 / c.rate;  // one count of path either way
        EXPECT_NEAR(S[0], d1 - d2, tolerance);
        EXPECT_NEAR(S[1], d1 - d3, tolerance);
        EXPECT_NEAR(S[2], d1 - d4, tolerance);
        EXPECT_NEAR(S[3], d2 - d3, tolerance);
        EXPECT_NEAR(S[4], d2 - d4, tolerance);
        EXPECT_NEAR(S[5], d3 - d4, tolerance);
        for (auto capture : t) {
            EXPECT_LT(capture, 65535);  // the timer wraps modulo 65535
        }
    }
}

TEST(VirtualTargetFirmware, keeps_an_upload_sent_in_pieces_unless_told_not_to) {
    CalibrationRecord sent;
    sent.M1x = -99.99;
    sent.offset_24 = 1.5;
    sent.cal_temp = 181;
    for (bool keeps : {true, false}) {
        SCOPED_TRACE(keeps);
        sim::FirmwareModel target;
        target.failures.store_calibration = keeps;
        // This is taken before the upload, as it is what the target must still hold in the round
        // where it is told not to store.
        const CalibrationRecord before = target.stored_calibration();
        // Each piece the station writes goes straight into the model, all at the same moment, so
        // no pause between pieces can break the upload off.
        write_calibration_upload(sent, [&](const Bytes& b) { target.receive(b, 1.0); });
        // The upload is counted even when it is not stored, so the count alone cannot tell the
        // station that its record was kept; only reading it back can.
        EXPECT_EQ(target.uploads_received, 1);
        EXPECT_EQ(target.stored_calibration(), keeps ? sent : before);
        // A read afterwards answers with what it keeps, low byte first.
        target.receive(Bytes{'c'}, 2.0);
        ASSERT_EQ(target.outgoing.size(), 1u);
        EXPECT_EQ(decode_calibration_block(target.outgoing.back().bytes), keeps ? sent : before);
    }
}

TEST(VirtualTargetFirmware, a_broken_off_upload_does_not_swallow_later_commands) {
    sim::FirmwareModel target;
    target.receive(Bytes{'w'}, 1.0);  // the upload failed after "w"
    // A tenth of a second after the unfinished upload this byte must count as a command and not as
    // calibration data.
    target.receive(Bytes{'q'}, 1.1);
    ASSERT_EQ(target.outgoing.size(), 1u);
    EXPECT_EQ(target.outgoing.back().bytes, Bytes{'1'});

    // This command takes a value byte. The next byte comes 1.5 s later, and if the model were
    // still waiting for the value, 'c' would be stored as light level 99.
    target.receive(Bytes{'b'}, 2.0);
    target.receive(Bytes{'c'}, 3.5);  // the light level never came; this is a read
    EXPECT_EQ(target.light, -1);
    // The 28 bytes are a calibration block, which shows that the last byte was obeyed as a read.
    EXPECT_EQ(target.outgoing.back().bytes.size(), 28u);
}

TEST(VirtualTargetFirmware, bluetooth_command_mode_reports_and_sets_the_power) {
    sim::FirmwareModel target;
    // Old output is dropped first and all answers to this text are joined in order, so each call
    // sees only its own reply, however many pieces it comes in.
    auto answer = [&](const std::string& text) {
        target.outgoing.clear();
        target.receive(Bytes(text.begin(), text.end()), 1.0);
        std::string out;
        for (const auto& o : target.outgoing) {
            out.append(o.bytes.begin(), o.bytes.end());
        }
        return out;
    };
    // The order of the calls matters: this one enters the command mode in which the settings are
    // read and changed, and "---" leaves it again.
    EXPECT_EQ(answer("$$$"), "CMD\r\n");
    const std::string settings = answer("O\n");
    EXPECT_GT(settings.size(), 140u);
    EXPECT_NE(settings.find("TX Power=04"), std::string::npos);
    EXPECT_EQ(answer("SY,0010\n"), "AOK\r\n");
    // The settings are read a second time because "AOK" only confirms the command; the changed
    // value shows that it took effect.
    EXPECT_NE(answer("O\n").find("TX Power=10"), std::string::npos);
    EXPECT_EQ(answer("---\n"), "");
    EXPECT_FALSE(target.command_mode);
    // Once the mode is left, the same bytes are target commands again and the probe gets its usual
    // answer.
    EXPECT_EQ(answer("q"), "1");
}

TEST(VirtualTargetFirmware, plain_commands_change_its_state_and_each_is_logged) {
    sim::FirmwareModel target;
    std::vector<std::string> log;
    target.log = [&](const std::string& line) { log.push_back(line); };
    // These twelve bytes make nine commands, since 'b', 'k' and 'l' each take the byte after them
    // as a value. The bands are sent as digit characters but recorded as the numbers 2 and 9.
    const Bytes commands = {'b', 120, 'k', 170, 'l', 3, 'a', 'x', '2', '9', 'e', 'e'};
    target.receive(commands, 1.0);
    EXPECT_EQ(target.light, 120);
    EXPECT_EQ(target.detection_threshold, 170);
    EXPECT_EQ(target.timer_program, 3);
    EXPECT_TRUE(target.window_open);
    EXPECT_EQ(target.band_advances, (std::vector<int>{2, 9}));
    EXPECT_EQ(target.acknowledgements, 2);
    EXPECT_TRUE(target.outgoing.empty()) << "none of these commands is answered";
    const std::vector<std::string> seen = {"b 120",  "k 170",  "l 3", "a", "x",
                                           "band 2", "band 9", "e",   "e"};
    EXPECT_EQ(target.received, seen);
    // The loop below indexes the log by the length of the expected list, so a shorter log must
    // stop the test here.
    ASSERT_EQ(log.size(), seen.size());
    for (std::size_t i = 0; i < seen.size(); ++i) {
        EXPECT_EQ(log[i], "received " + seen[i]);
    }

    // A random shot is a located frame the station can decode.
    target.receive(Bytes{'r'}, 2.0);
    ASSERT_EQ(target.outgoing.size(), 1u);
    const ShotFrame frame = decode_shot_frame(target.outgoing.back().bytes);
    EXPECT_FALSE(is_late_shot(frame));
    EXPECT_FALSE(is_ghost(frame));
    EXPECT_EQ(frame.temp, target.temp_reading);
    EXPECT_EQ(target.received.back(), "r");
}

TEST(VirtualTargetFirmware, diagnostic_records_flow_until_the_reset_which_deafens_it) {
    sim::FirmwareModel target;
    // The restart begins at 0.6 and so lasts until 8.6: the probe at 2.0 falls inside it, the one
    // at 8.8 after it.
    target.reset_seconds = 8;
    target.mic_status = {1, 0, 1, 1};
    target.temp_reading = 0x01B0;
    target.receive(Bytes{'d'}, 0.0);
    target.tick(0.0);
    target.tick(0.25);
    target.tick(0.5);
    // Three ticks give two records, so a tick alone does not produce one; the records keep their
    // own interval.
    ASSERT_EQ(target.outgoing.size(), 2u);
    // The four status bytes come first, then the temperature with its low byte first: 0x01B0 is
    // sent as B0 01.
    EXPECT_EQ(target.outgoing[0].bytes, (Bytes{1, 0, 1, 1, 0xB0, 0x01}));

    target.outgoing.clear();
    target.receive(Bytes{'f'}, 0.6);
    target.tick(1.5);
    target.receive(Bytes{'q'}, 2.0);  // still restarting
    // The reset has to silence both: no record from the tick at 1.5 and no answer to the probe at
    // 2.0.
    EXPECT_TRUE(target.outgoing.empty());
    target.tick(8.7);
    target.receive(Bytes{'q'}, 8.8);
    ASSERT_EQ(target.outgoing.size(), 1u);
    EXPECT_EQ(target.outgoing[0].bytes, Bytes{'1'});
}

// Frames the target has put on the line (replies and records aside), in order.
std::vector<Bytes> sent_frames(const sim::FirmwareModel& target) {
    std::vector<Bytes> frames;
    for (const auto& out : target.outgoing) frames.push_back(out.bytes);
    return frames;
}

TEST(VirtualTargetFirmware, an_unacknowledged_frame_is_resent_identical_three_times_then_dropped) {
    sim::FirmwareModel target;
    target.fire_shot(10, 20, 0.0);
    target.fire_shot(-5, 5, 0.1);  // queued behind the first: one frame at a time
    for (double t : {0.5, 0.99, 1.0, 1.5, 2.0, 3.0, 3.5}) target.tick(t);
    const auto first = target.outgoing.front().bytes;
    EXPECT_EQ(sent_frames(target), std::vector<Bytes>(4, first));  // sent once, resent 3 times
    EXPECT_EQ(target.resends, 3);

    target.tick(4.0);  // the last resend went unanswered: given up, the next one goes out
    EXPECT_EQ(target.frames_given_up, 1);
    ASSERT_EQ(target.outgoing.size(), 5u);
    EXPECT_NE(target.outgoing.back().bytes, first);
    target.receive(Bytes{'e'}, 4.1);
    for (double t : {5.0, 6.0, 9.0}) target.tick(t);
    EXPECT_EQ(target.outgoing.size(), 5u);  // acknowledged: never again
    EXPECT_EQ(target.undelivered(), 0u);
}

TEST(VirtualTargetFirmware, an_acknowledge_takes_the_frame_sent_last_and_releases_the_next) {
    sim::FirmwareModel target;
    // Two frames together: the acknowledge of the newer leaves the older to be resent.
    target.fire_two_frames(1, 2, 3, 4, 0.0);
    const Bytes both = target.outgoing.back().bytes;
    target.receive(Bytes{'e'}, 0.2);
    target.tick(1.0);
    ASSERT_EQ(target.outgoing.size(), 2u);
    EXPECT_EQ(target.outgoing.back().bytes, Bytes(both.begin(), both.begin() + 10));
    target.receive(Bytes{'e'}, 1.1);

    // An acknowledge lost on the way: the same frame again a second later.
    target.failures.lost_acknowledges = 1;
    target.fire_shot(7, 7, 2.0);
    target.fire_late_shot(2.05);
    target.receive(Bytes{'e'}, 2.1);
    target.tick(2.5);
    EXPECT_EQ(target.outgoing.size(), 3u);
    target.tick(3.0);
    ASSERT_EQ(target.outgoing.size(), 4u);
    EXPECT_EQ(target.outgoing[3].bytes, target.outgoing[2].bytes);
    target.receive(Bytes{'e'}, 3.1);  // now taken: the queued late shot follows at once
    ASSERT_EQ(target.outgoing.size(), 5u);
    EXPECT_EQ(target.outgoing.back().bytes, Bytes(10, 0));
}

TEST(VirtualTargetFirmware, a_power_cycle_forgets_what_the_station_set) {
    sim::FirmwareModel target;
    target.receive(Bytes{'x', 'b', 120, 'k', 30, 'l', 2}, 0.0);
    target.fire_shot(1, 1, 0.1);
    target.fire_shot(2, 2, 0.2);
    ASSERT_TRUE(target.window_open);
    ASSERT_EQ(target.light, 120);
    target.power_on(1.0);
    EXPECT_FALSE(target.window_open);
    EXPECT_EQ(target.light, -1);
    EXPECT_EQ(target.detection_threshold, -1);
    EXPECT_EQ(target.timer_program, -1);
    EXPECT_EQ(target.undelivered(), 0u);
    EXPECT_TRUE(target.outgoing.empty());
}

// The demo fires automatic groups at a plain practice; a real target reports late shots only
// during a timer program, so every automatic frame must be a located shot.
TEST(VirtualTargetFirmware, automatic_groups_hold_no_late_shots) {
    for (std::uint32_t seed : {1u, 2u, 3u, 4u, 5u}) {
        SCOPED_TRACE(seed);
        sim::FirmwareModel target;
        target.seed(seed);
        target.set_auto_interval(1.0, 0.0);
        target.receive(Bytes{'x'}, 0.0);
        for (int second = 1; second <= 60; ++second) {
            target.tick(second + 0.5);
            target.receive(Bytes{'e'}, second + 0.6);  // taken, as a station would
        }
        ASSERT_EQ(target.outgoing.size(), 60u);
        for (const auto& frame : target.outgoing) {
            EXPECT_FALSE(is_late_shot(decode_shot_frame(frame.bytes)));
        }
    }
}

// While a timer program runs, the automatic group holds an occasional late shot; stopping the
// program ("l" 0) ends them.
TEST(VirtualTargetFirmware, automatic_groups_hold_late_shots_only_during_a_timer_program) {
    sim::FirmwareModel target;
    target.seed(7);
    target.set_auto_interval(1.0, 0.0);
    target.receive(Bytes{'x'}, 0.0);
    target.receive(Bytes{'l', 1}, 0.0);
    const auto second_with_ack = [&](int second) {
        target.tick(second + 0.5);
        target.receive(Bytes{'e'}, second + 0.6);
    };
    for (int second = 1; second <= 120; ++second) second_with_ack(second);
    int late = 0;
    for (const auto& frame : target.outgoing) {
        if (is_late_shot(decode_shot_frame(frame.bytes))) ++late;
    }
    EXPECT_GT(late, 0);
    EXPECT_LT(late, 40);

    target.receive(Bytes{'l', 0}, 200.0);
    const std::size_t before = target.outgoing.size();
    for (int second = 201; second <= 260; ++second) second_with_ack(second);
    for (std::size_t i = before; i < target.outgoing.size(); ++i) {
        EXPECT_FALSE(is_late_shot(decode_shot_frame(target.outgoing[i].bytes)));
    }
}

using VirtualTargetOnPty = LinkOnPty;

TEST_F(VirtualTargetOnPty, odd_frames_arrive_as_the_intake_sees_them) {
    auto target = make_target("target");
    auto port = factory.open(target->path(), PortSettings{});
    auto waiting_settles_at = [&](std::size_t n) {
        const bool reached = eventually([&] { return port->bytes_waiting() >= n; });
        const auto bytes = port->read(64);
        // Acknowledged like the intake does, one "e" for each frame, so nothing is resent.
        if (bytes.size() >= kShotFrameSize) {
            port->send(Bytes(bytes.size() / kShotFrameSize, 'e'));
        }
        return reached && bytes.size() == n ? bytes : Bytes{};
    };

    target->late_shot();
    EXPECT_TRUE(is_late_shot(decode_shot_frame(waiting_settles_at(10))));
    target->ghost();
    EXPECT_TRUE(is_ghost(decode_shot_frame(waiting_settles_at(10))));
    target->two_frames(1, 2, 3, 4);
    EXPECT_EQ(waiting_settles_at(20).size(), 20u);
    target->partial(4);
    EXPECT_EQ(waiting_settles_at(4).size(), 4u);
    target->oversize(15);
    EXPECT_EQ(waiting_settles_at(15).size(), 15u);

    target->shot(10, -20, 1000.0);
    const Bytes shot = waiting_settles_at(10);
    target->duplicate();
    EXPECT_EQ(waiting_settles_at(10), shot);
    const ShotFrame frame = decode_shot_frame(shot);
    const auto expected = sim::shot_captures(CalibrationRecord{}, 10, -20, 175, 16e6, 1000.0);
    EXPECT_EQ(frame.ICR1, expected[0]);
    EXPECT_EQ(frame.ICR5, expected[3]);
    EXPECT_EQ(frame.temp, 175);
}

TEST_F(VirtualTargetOnPty, automatic_groups_start_when_a_window_opens) {
    sim::SimOptions options;
    options.auto_interval_s = 0.05;
    options.seed = 3;
    sim::TargetSim target(options);
    target.start();
    auto port = factory.open(target.path(), PortSettings{});
    // Past three intervals on the target's clock, a probe's answer follows whatever the target
    // sent before it through the line.
    ASSERT_TRUE(eventually([&] { return target.now() > 3 * options.auto_interval_s; }));
    port->send(Bytes{'q'});
    ASSERT_TRUE(eventually([&] { return port->bytes_waiting() >= 1; }));
    EXPECT_EQ(port->read(1), Bytes{sim::kProbeAnswer});
    EXPECT_EQ(port->bytes_waiting(), 0u);  // no window, no shots

    port->send(Bytes{'x'});
    ASSERT_TRUE(eventually([&] { return port->bytes_waiting() >= 10; }));
    const ShotFrame frame = decode_shot_frame(port->read(10));
    if (!is_late_shot(frame)) {
        const auto S = differences(344, 16e6, frame.ICR1, frame.ICR3, frame.ICR4, frame.ICR5);
        EXPECT_LT(std::abs(S[1]), 60.0);  // near the centre: similar paths on the diagonal
    }
}

}  // namespace
}  // namespace halvik::testing
