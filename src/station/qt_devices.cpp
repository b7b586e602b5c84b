/*
 * Bundles the Qt-backed devices into the StationDevices a station takes, passing the members by
 * reference, so this struct must outlive the result.
 */
#include "station/qt_devices.h"

#include "target_link/serial_access.h"
#include "target_link/serial_ports.h"

namespace halvik {

StationDevices QtStationDevices::devices(Prompter& prompter, HistogramRenderer& histogram) {
    StationDevices result{
        factory,         clock,           prompter, system_port_lister(factory, clock),
        parts.scheduler, parts.ui_poster, histogram};
    result.serial_group_missing = [] {
        try {
            return halvik::serial_group_missing(candidate_port_names());
        } catch (const UnsupportedPlatformError&) {
            // An unsupported platform counts as "group not missing", so this exception does not
            // reach the caller.
            return false;
        }
    };
    return result;
}

}  // namespace halvik
