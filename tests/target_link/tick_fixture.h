#pragma once
// A poll tick on a fake port and a virtual clock, with recording stand-ins for everything the
// tick calls out to. Every stand-in writes into one event list, so tests can check the order.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/main_window.h"
#include "support/console_capture.h"
#include "support/fake_serial_port.h"
#include "support/recording_shooting_window.h"
#include "support/temp_data_dir.h"
#include "support/virtual_clock.h"
#include "target_link/check_serial.h"
#include "target_link/frame_intake.h"
#include "target_link/reconnect.h"

namespace halvik::testing {

using Events = std::vector<std::string>;

struct RecordingScheduler : TickScheduler {
    explicit RecordingScheduler(Events& e) : events(e) {}
    void schedule_tick(int delay_ms) override {
        delays.push_back(delay_ms);
        events.push_back("schedule " + std::to_string(delay_ms));
    }
    void cancel_tick() override { events.push_back("cancel"); }
    Events& events;
    std::vector<int> delays;
};

// Opens nothing, it only notes which of the two entry points was taken, so the port stays as the
// test left it.
struct RecordingConnection : ConnectionProcedure {
    explicit RecordingConnection(Events& e) : events(e) {}
    void open_serial() override { events.push_back("open_serial"); }
    void try_open_serial() override { events.push_back("try_open_serial"); }
    Events& events;
};

struct RecordingHooks : DiagnosticsRefresh, MatchPhases {
    explicit RecordingHooks(Events& e) : events(e) {}
    void refresh() override { events.push_back("diagnostics"); }
    void run_phases() override {
        events.push_back("phases");
        // Thrown after the event is noted, so a failing run still shows its place in the order.
        if (fail_phases) throw std::runtime_error("phase failed");
    }
    Events& events;
    bool fail_phases = false;
};

struct RecordingView : MainWindowView {
    explicit RecordingView(Events& e) : events(e) {}
    void set_info_label(const std::string& text, const Colour& colour) override {
        events.push_back("info " + text + " " + colour);
        // Keeps the latest label on its own, as in "Connected green", for tests that don't care
        // about the order.
        info = text + " " + colour;
    }
    void set_target_label(const std::string&) override {}
    void main_window_message(const std::string&) override {}
    void on_ack() override { events.push_back("on_ack"); }
    void show_warning(const std::string& text) override { events.push_back("warning " + text); }
    Events& events;
    std::string info;
};

class TickFixture : public ::testing::Test {
  protected:
    TickFixture() : mw(Settings_data(data.data_dir())) {
        // The attached port is also the one the factory hands out under this name, so a reopen
        // gives the test's own port back.
        port = factory.add("/dev/ttyUSB0");
        mw.target.attach(port, "/dev/ttyUSB0");
        mw.target.connection_status = true;
        mw.settings.calibrated = true;
        mw.target.use_calibration(CalibrationRecord{});
        mw.view = &view;
        tick.diagnostics = &hooks;
        tick.match_phases = &hooks;
        tick.shot_handler = [this](const ShotFrame& frame, int target) {
            events.push_back("shot");
            handled.push_back(frame);
            EXPECT_EQ(target, 0);
            // Runs after the frame is recorded, so a test that throws from here still finds it in
            // handled.
            if (on_shot) on_shot(frame);
        };
    }

    void open_window(AppStatus status = AppStatus::PRACTISE) {
        mw.practise_window = &window;
        mw.status = status;
    }
    // With all ten bytes equal, a 16-bit field reads the same in either byte order: a fill of 2
    // gives 0x0202.
    static Bytes frame_bytes(std::uint8_t fill) { return Bytes(10, fill); }

    Events events;
    // Must stay above mw, which is constructed from this directory; members are built in the order
    // they are declared.
    TempDataDir data;
    MainWindow mw;
    VirtualClock clock{0};
    FakeSerialPortFactory factory{&clock};
    std::shared_ptr<FakeSerialPort> port;
    RecordingScheduler scheduler{events};
    RecordingConnection connection{events};
    RecordingHooks hooks{events};
    RecordingView view{events};
    RecordingShootingWindow window;
    ConsoleCapture console;
    std::vector<ShotFrame> handled;
    std::function<void(const ShotFrame&)> on_shot;
    PollTick tick{mw, factory, clock, scheduler, connection, nullptr, nullptr, {}};
};

}  // namespace halvik::testing
