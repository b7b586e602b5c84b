#pragma once
// The whole station on the desktop against the virtual target on a pseudo-terminal: the real
// Qt windows on the offscreen platform, the Qt serial port, and pauses that run the event loop
// as the station's own clock does, only a tenth as long.

// The virtual target's header names a member `emit`, which Qt defines as a macro: it comes
// before any Qt header.
#include "target_sim.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <cmath>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/clock.h"
#include "station/qt_devices.h"
#include "support/console_capture.h"
#include "support/eventually.h"
#include "support/shortened_clock.h"
#include "support/temp_data_dir.h"
#include "target_link/last_port_file.h"
#include "target_link/qt_clock.h"
#include "target_link/qt_serial_port.h"
#include "ui/charts/histogram_view.h"
#include "ui/qt_app.h"
#include "ui/qt_station_windows.h"
#include "ui/recording_station_windows.h"
#include "ui/shooting_window.h"

namespace halvik::testing {

// The station's clock here: pauses run the event loop as its own clock's do, and time runs ten
// times as fast.
inline ShortenedClock quick_event_loop_clock() {
    return ShortenedClock(10, {.fast_time = true, .run_event_loop = true});
}

// The first visible top-level window of that class.
template <class Window>
Window* visible_top_level() {
    for (auto* top : QApplication::topLevelWidgets()) {
        if (auto* w = qobject_cast<Window*>(top); w && w->isVisible()) return w;
    }
    return nullptr;
}

inline QPushButton* button_with_text(QWidget& parent, const QString& text) {
    for (auto* b : parent.findChildren<QPushButton*>()) {
        if (b->text() == text) return b;
    }
    return nullptr;
}

// A target that the last-port file names, and a station started against it.
class StationOnTarget : public ::testing::Test {
  protected:
    StationOnTarget() {
        ensure_qapplication();
        sim::SimOptions options;
        options.link_path = (dir.root() / "ttyTARGET").string();
        options.seed = 11;
        target = std::make_unique<sim::TargetSim>(options);
        target->start();
        std::filesystem::create_directories(dir.data_dir());
        write_last_port(dir.data_dir(), options.link_path);
    }
    ~StationOnTarget() override {
        if (station) station->on_closing();
        windows.delete_windows();
        station.reset();
        target->stop();
    }
    // Starts the station as the program does; the connection procedure runs from the event loop.
    Station& launch_station() {
        station = std::make_unique<Station>(
            StationDevices{factory, *station_clock, prompter, [this] { return listed_ports; },
                           parts.scheduler, parts.ui_poster, histogram, &opener},
            windows);
        station->start();
        return *station;
    }
    // Starts the station and waits for the connection procedure.
    Station& start_station() {
        launch_station();
        EXPECT_TRUE(eventually([this] { return station->connection_done(); },
                               std::chrono::seconds(20), run_events));
        return *station;
    }
    ShootingWindow* shooting_window() const {
        return qobject_cast<ShootingWindow*>(windows.shooting_window());
    }
    // Fires a shot and waits until the window's session has counted one more score.
    bool fire(double x, double y) {
        Session& session = shooting_window()->logic().session();
        const std::size_t before = session.all_shots.size();
        target->shot(x, y);
        return eventually([&] { return session.all_shots.size() > before; },
                          std::chrono::seconds(5), run_events);
    }

    TempDataDir dir;
    ConsoleCapture console;
    std::unique_ptr<sim::TargetSim> target;
    ShortenedClock clock = quick_event_loop_clock();
    Clock* station_clock = &clock;  // the station's own clock where the pauses' length matters
    QtSerialPortFactory factory;
    ScriptedPrompter prompter;
    NoFileOpener opener;
    std::vector<std::string> listed_ports;
    QtStationWindows windows;
    QtStationParts parts;
    ChartHistogramRenderer histogram;
    std::unique_ptr<Station> station;
};

}  // namespace halvik::testing
