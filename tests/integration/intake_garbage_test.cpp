// The intake against a target that resends what it does not see acknowledged: frames that
// arrive together, frames behind line noise, shots faster than the tick and a long burst are
// all counted once, and a resend after a lost acknowledge is dropped as a repeat.

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <random>
#include <thread>
#include <vector>

#include "intake_fixture.h"

namespace halvik::testing {
namespace {

using namespace std::chrono_literals;

struct Position {
    double x, y;
};

class IntakeGarbage : public IntakeOnPty {
  protected:
    void SetUp() override {
        connect(20);
        // The station's pauses run a thousand times faster here; the target's resend is
        // shortened too, so that a suite of hundreds of shots takes seconds.
        target->with([](sim::FirmwareModel& m) { m.resend_after_s = 0.1; });
    }
    void fire(double x, double y) {
        fired.push_back({x, y});
        target->shot(x, y);
    }
    // Every fired shot was counted exactly once, at its place.
    void expect_each_fired_shot_once() {
        ASSERT_EQ(window.shots.size(), fired.size());
        std::vector<bool> taken(fired.size(), false);
        for (const auto& s : window.shots) {
            bool matched = false;
            for (std::size_t i = 0; i < fired.size() && !matched; ++i) {
                if (!taken[i] && std::hypot(s.x - fired[i].x, s.y - fired[i].y) < 0.1) {
                    taken[i] = matched = true;
                }
            }
            EXPECT_TRUE(matched) << "a shot at " << s.x << " " << s.y << " counted twice";
        }
    }
    bool nothing_undelivered() {
        return target->with([](sim::FirmwareModel& m) { return m.undelivered() == 0; });
    }
    std::vector<Position> fired;
};

TEST_F(IntakeGarbage, double_frames_lose_no_shot) {
    for (int i = 0; i < 5; ++i) {
        const double x = -40 + 10 * i;
        fired.push_back({x, 10});
        fired.push_back({x + 5, -10});
        target->two_frames(x, 10, x + 5, -10);
        ASSERT_TRUE(poll_until([&] { return window.shots.size() == fired.size(); }, 5s)) << i;
        // The next pair only once the last acknowledge has reached the target: a firmware
        // that sends two frames at once while one still waits would take that "e" (which
        // names no frame) for the newest and lose the other.
        ASSERT_TRUE(eventually([&] { return nothing_undelivered(); })) << i;
    }
    expect_each_fired_shot_once();
    EXPECT_EQ(console.count("Abandon older of two frames"), 5);
    // On a loaded machine an acknowledge may come after the target's resend time, and a
    // resend then lands beside the next frame: those are thrown away together, and resent.
    int together = 0;
    for (const auto& line : console.lines()) {
        int n = 0;
        if (std::sscanf(line.c_str(), "Abandon %d frames that arrived together", &n) == 1) {
            together += n;
        }
    }
    EXPECT_EQ(mw.target.abandoned_frame_counter, 5 + together);
}

TEST_F(IntakeGarbage, shots_behind_random_bytes_lose_no_shot) {
    std::mt19937 random(11);
    std::uniform_int_distribution<int> length(1, 25), any_byte(0, 255);
    std::uniform_real_distribution<double> place(-60, 60);
    for (int i = 0; i < 100; ++i) {
        int n = length(random);
        if (n % 10 == 0) ++n;  // noise that is not whole frames
        Bytes noise(static_cast<std::size_t>(n));
        for (auto& b : noise) b = static_cast<std::uint8_t>(any_byte(random));
        target->raw(noise);
        fire(place(random), place(random));
        ASSERT_TRUE(poll_until([&] { return window.shots.size() == fired.size(); }, 5s)) << i;
    }
    expect_each_fired_shot_once();
}

TEST_F(IntakeGarbage, shots_faster_than_the_tick_and_a_long_burst_lose_no_shot) {
    std::thread shooter([&] {
        for (int i = 0; i < 40; ++i) {
            fire(-50 + 2.5 * i, 20);
            std::this_thread::sleep_for(std::chrono::microseconds(250));
        }
    });
    EXPECT_TRUE(poll_until([&] { return window.shots.size() >= 40; }, 20s));
    shooter.join();
    for (int i = 0; i < 1000; ++i) fire(-50 + 0.1 * i, -20);
    EXPECT_TRUE(poll_until([&] { return window.shots.size() >= fired.size(); }, 60s));
    expect_each_fired_shot_once();
}

TEST_F(IntakeGarbage, a_resend_after_a_lost_acknowledge_is_dropped_as_a_repeat) {
    target->with([](sim::FirmwareModel& m) { m.failures.lost_acknowledges = 1; });
    fire(12, 34);
    ASSERT_TRUE(poll_until([&] { return window.shots.size() == 1; }));
    ASSERT_TRUE(poll_until([&] { return console.contains("Abandon dublicate shot"); }));
    ASSERT_TRUE(eventually([&] { return nothing_undelivered(); }));
    // The next shot is the marker: frames keep their order on the line, so a resend still on
    // its way is read before it.
    fire(-30, 20);
    ASSERT_TRUE(poll_until([&] { return window.shots.size() >= 2; }));
    expect_each_fired_shot_once();
    EXPECT_EQ(mw.target.received_shots_counter, 2);  // the shot and the marker, no resend
}

}  // namespace
}  // namespace halvik::testing
