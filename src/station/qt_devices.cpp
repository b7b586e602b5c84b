#include "station/qt_devices.h"

#include "target_link/serial_ports.h"

namespace halvik {

StationDevices QtStationDevices::devices(Prompter& prompter, HistogramRenderer& histogram) {
    return {factory,         clock,           prompter, system_port_lister(factory, clock),
            parts.scheduler, parts.ui_poster, histogram};
}

}  // namespace halvik
