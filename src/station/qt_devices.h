#pragma once
// The Qt devices of a running station. The program's entry builds them (and tests that run a
// station on the event loop build the parts) once the application object exists; they outlive
// the station.

#include <QCoreApplication>

#include "range_link/qt_ui_poster.h"
#include "station/station.h"
#include "target_link/qt_clock.h"
#include "target_link/qt_serial_port.h"
#include "target_link/tick_qt_scheduler.h"

namespace halvik {

// The tick's timer and the poster into the user-interface thread's event loop.
struct QtStationParts {
    QtTickScheduler scheduler;
    QtUiThreadPoster ui_poster{QCoreApplication::instance()};
};

struct QtStationDevices {
    QtSerialPortFactory factory;
    QtClock clock;
    QtStationParts parts;

    // The station's devices: these, the system's serial ports, the given prompter and chart.
    StationDevices devices(Prompter& prompter, HistogramRenderer& histogram);
};

}  // namespace halvik
