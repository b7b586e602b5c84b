#pragma once
// A station on lane 3 with both listeners running on free loopback ports and a test master on
// 127.0.0.1. The protocol's waits run at a hundredth of their length.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "range_link/range_fakes.h"
#include "range_link/range_link.h"
#include "support/temp_data_dir.h"

namespace halvik::testing {

class ListenerStation : public ::testing::Test {
  protected:
    // adjust may change the settings before the listeners start. A second start replaces the
    // station.
    void start(LinkTiming timing = {}, const std::function<void(Settings_data&)>& adjust = {}) {
        link.reset();
        Settings_data settings(dir.data_dir());
        settings.lane = 3;
        settings.allow_ip = true;
        settings.port_in = master.port_in();
        settings.port_out = master.port_out();
        settings.broadcast_port = master.broadcast_port();
        if (adjust) adjust(settings);
        mw = std::make_unique<MainWindow>(std::move(settings));
        link = std::make_unique<RangeLink>(*mw, ui, &light, timing);
        link->set_waiter([](double s) {
            std::this_thread::sleep_for(std::chrono::duration<double>(s / 100));
            return true;
        });
        link->apply_settings(mw->settings);
    }
    int port_in() const { return mw->settings.port_in; }
    bool slot_becomes(ListenerCommand command) {
        return eventually([&] { return mw->listener_command.load() == command; });
    }
    // Keeps the connection open after sending (the listener may still be starting).
    MasterConnection open_and_send(const std::string& text) {
        MasterConnection connection;
        eventually([&] {
            connection = TestRangeMaster::open_connection(port_in());
            return connection.is_open();
        });
        connection.send(text);
        return connection;
    }

    ThreadSafeConsole console;
    TempDataDir dir;
    TestRangeMaster master;
    QueuePoster ui;
    RecordingLight light;
    std::unique_ptr<MainWindow> mw;
    std::unique_ptr<RangeLink> link;
};

}  // namespace halvik::testing
