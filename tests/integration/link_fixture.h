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
#include "support/shortened_clock.h"
#include "support/temp_data_dir.h"
#include "target_link/qt_serial_port.h"
#include "target_link/target_link.h"
#include "target_sim.h"

namespace halvik::testing {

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
