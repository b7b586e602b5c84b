#pragma once
// The station's poll and pipeline reading the virtual target over a real pseudo-terminal with
// the station's Qt serial port. The clock is real with its pauses shortened, so that the
// pipeline's 0.1 s and the intake's waits cost next to nothing.

#include <chrono>
#include <memory>
#include <string>

#include "link_fixture.h"
#include "protocol/firmware.h"
#include "station/shot_handler.h"
#include "support/recording_shooting_window.h"
#include "target_link/check_serial.h"
#include "target_link/frame_intake.h"

namespace halvik::testing {

struct IntakeScheduler : TickScheduler {
    void schedule_tick(int) override { ++scheduled; }
    void cancel_tick() override {}
    int scheduled = 0;
};

struct IntakeConnection : ConnectionProcedure {
    void open_serial() override { ++calls; }
    void try_open_serial() override { ++calls; }
    int calls = 0;
};

class IntakeOnPty : public LinkOnPty {
  protected:
    // Starts a target of that firmware version and opens it as the station's port 0.
    void connect(std::uint16_t version) {
        target = make_target("ttyHALVIK" + std::to_string(version));
        target->with([&](sim::FirmwareModel& m) { m.firmware_version = version; });
        mw.target.attach(factory.open(target->path(), PortSettings{}), target->path());
        mw.target.connection_status = true;
        mw.settings.calibrated = true;
        mw.target.fw_version = version;
        mw.target.f = timer_rate_for_version(version, kDefaultTimerRate);
        mw.target.use_calibration(CalibrationRecord{});
        mw.practise_window = &window;
        mw.status = AppStatus::PRACTISE;
    }

    // Waits until at least n bytes from the target are waiting at the station.
    bool bytes_arrived(std::size_t n) {
        return eventually([&] { return mw.target.shared_port()->bytes_waiting() >= n; });
    }
    // Waits until the target has read everything the station wrote so far, for checks that the
    // station sent nothing more: a byte the firmware ignores follows it through the line, which
    // keeps order, and is taken off the target's record once it has arrived.
    bool target_read_all_sent() {
        constexpr std::uint8_t kIgnored = 0x7F;
        const std::string note = "unknown 7F";
        mw.target.shared_port()->send(Bytes{kIgnored});
        const bool arrived = eventually([&] {
            return target->with([&](sim::FirmwareModel& m) {
                if (m.received.empty() || m.received.back() != note) return false;
                m.received.pop_back();
                return true;
            });
        });
        return arrived;
    }
    // Polls until the window has `count` shots (or misses) or the time runs out.
    bool poll_until(std::function<bool()> done,
                    std::chrono::milliseconds limit = std::chrono::seconds(2)) {
        return eventually(
            [&] {
                check_single_target(tick);
                return done();
            },
            limit);
    }

    std::unique_ptr<sim::TargetSim> target;
    RecordingShootingWindow window;
    ShortenedClock fast_clock{1000};
    IntakeScheduler scheduler;
    IntakeConnection connection;
    PollTick tick{mw,         factory, fast_clock, scheduler,
                  connection, nullptr, nullptr,    when_shot_handler(mw, fast_clock)};
};

}  // namespace halvik::testing
