#pragma once
// Finding the target: the port that answered last time, else every port of the machine, each
// probed with "q"; then the firmware version and the calibration.

#include <string>

#include "target_link/target_link.h"

namespace halvik {

// Probes one port; on "1" it becomes the target connection's port, its name goes to the
// last-port file and the light is set. Never throws: a port that fails in any way is closed and
// skipped.
bool try_open_spesific_port(TargetLink& link, const std::string& port_name);

// Probes the port named in "lastport.txt"; false when the file is missing or the probe fails.
bool open_serial_from_file(TargetLink& link);

// Probes every listed port in turn, 1 s apart; the first that answers ends the search.
bool open_new_port(TargetLink& link);

// The connection procedure: last port, else search; then version and calibration when not
// yet calibrated. Errors from the version and calibration reads propagate.
void open_serial(TargetLink& link);

// The connection procedure with its errors shown as "No target" on red.
void try_open_serial(TargetLink& link);

// Closes and forgets every open target port.
void close_target_ports(MainWindow& mw);

}  // namespace halvik
