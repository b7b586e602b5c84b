#pragma once
// The station's own port code against the virtual target on a real pseudo-terminal. Bytes
// travel for real, so the clock is real too; its pauses are shortened by a factor so that a
// probe costs 0.7 s instead of 7 s (the protocol still asks for its nominal
// pauses).

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>

#include "core/main_window.h"
#include "support/console_capture.h"
#include "support/eventually.h"
#include "support/temp_data_dir.h"
#include "target_link/qt_serial_port.h"
#include "target_link/target_link.h"
#include "target_sim.h"

namespace halvik::testing {

class ShortenedClock : public Clock {
  public:
    explicit ShortenedClock(double factor) : factor_(factor) {}
    double now() override {
        return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
            .count();
    }
    void pause(double seconds) override {
        nominal_total += seconds;
        std::this_thread::sleep_for(std::chrono::duration<double>(seconds / factor_));
    }
    double nominal_total = 0;  // what the protocol asked for

  private:
    double factor_;
};

class LinkOnPty : public ::testing::Test {
  protected:
    // A virtual target reachable under a fixed name in the test's folder.
    std::unique_ptr<sim::TargetSim> make_target(const std::string& link_name) {
        sim::SimOptions options;
        options.link_path = (dir.root() / link_name).string();
        options.seed = 7;
        auto target = std::make_unique<sim::TargetSim>(options);
        target->start();
        return target;
    }

    TempDataDir dir;
    ConsoleCapture console;
    ShortenedClock clock{10};
    QtSerialPortFactory factory;
    MainWindow mw{Settings_data(dir.data_dir())};
    std::vector<std::string> listed_ports;
    int list_calls = 0;
    TargetLink link{mw, factory, clock, [this] {
                        ++list_calls;
                        return listed_ports;
                    }};
};

}  // namespace halvik::testing
