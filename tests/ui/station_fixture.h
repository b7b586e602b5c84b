#pragma once
// A station on fakes: a temporary data directory, fake ports on virtual time, scripted answers
// and windows that record what the station asks of them.

#include <gtest/gtest.h>

#include <QTcpServer>
#include <QUdpSocket>
#include <memory>
#include <string>
#include <vector>

#include "station/qt_devices.h"
#include "station/station.h"
#include "support/console_capture.h"
#include "support/fake_serial_port.h"
#include "support/temp_data_dir.h"
#include "support/virtual_clock.h"
#include "ui/charts/histogram_view.h"
#include "ui/qt_app.h"
#include "ui/recording_station_windows.h"

namespace halvik::testing {

// A port on 127.0.0.1 that nothing listens on right now.
inline int free_tcp_port() {
    QTcpServer server;
    server.listen(QHostAddress::LocalHost, 0);
    return server.serverPort();
}
inline int free_udp_port() {
    QUdpSocket socket;
    socket.bind(QHostAddress::LocalHost, 0);
    return socket.localPort();
}

template <class Windows>
class StationOn : public ::testing::Test {
  protected:
    explicit StationOn(Windows& w) : windows_ref(w) {}
    Station& make_station() {
        station = std::make_unique<Station>(
            StationDevices{factory, clock, prompter, [this] { return listed_ports; },
                           parts.scheduler, parts.ui_poster, histogram, &opener,
                           [this] { return serial_group_missing; }},
            windows_ref);
        return *station;
    }
    // Remote control on, on ports no other test uses.
    void allow_remote_control(Station& s) {
        Settings_data& settings = s.mainwindow().settings;
        settings.allow_ip = true;
        settings.port_in = free_tcp_port();
        settings.port_out = free_tcp_port();
        settings.broadcast_port = free_udp_port();
        settings.master_ip_address = "127.0.0.1";
    }
    // A port at index 0 as the connection procedure leaves it.
    std::shared_ptr<FakeSerialPort> connect_port(Station& s) {
        auto port = factory.add("/dev/ttyUSB0");
        s.mainwindow().target.attach(port, "/dev/ttyUSB0");
        s.mainwindow().target.connection_status = true;
        return port;
    }

    QApplication& app = ensure_qapplication();
    TempDataDir dir;
    ConsoleCapture console;
    VirtualClock clock{0};
    bool serial_group_missing = false;  // the user outside the serial ports' group
    FakeSerialPortFactory factory{&clock};
    ScriptedPrompter prompter;
    NoFileOpener opener;
    std::vector<std::string> listed_ports;
    QtStationParts parts;
    ChartHistogramRenderer histogram;
    Windows& windows_ref;
    std::unique_ptr<Station> station;
};

// Index of the first console line containing text, or -1.
inline int line_index(const ConsoleCapture& console, const std::string& text) {
    const auto& lines = console.lines();
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].find(text) != std::string::npos) return static_cast<int>(i);
    }
    return -1;
}

}  // namespace halvik::testing
