#pragma once
// Port enumeration: the platform's candidate device names, each kept only when it can be
// opened and closed again. The platform parts live in serial_ports_<platform>.cpp.

#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/clock.h"
#include "core/serial_port.h"

namespace halvik {

// The platform has no known serial device names.
class UnsupportedPlatformError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// Lists the ports that the search probes; production binds serial_ports, tests inject names.
using PortLister = std::function<std::vector<std::string>()>;

// The candidate names of this platform, in the order the platform lists them (Windows
// "COM1".."COM256", Linux "/dev/tty[A-Za-z]*", macOS "/dev/tty.*"); throws
// UnsupportedPlatformError elsewhere.
std::vector<std::string> candidate_port_names();

// The console advice for a port the user may not open (on Linux: the dialout group).
std::string permission_hint(const std::string& port);

// Device names matching "tty" and a letter (Linux) or "tty." (macOS) in dir, sorted.
bool is_linux_tty_name(const std::string& file_name);
bool is_macos_tty_name(const std::string& file_name);
std::vector<std::string> devices_in(const std::filesystem::path& dir,
                                    const std::function<bool(const std::string&)>& matches);

// Opens each candidate with the library's defaults; if that works waits 1 s, closes it,
// waits 1 s and keeps the name.
std::vector<std::string> serial_ports(SerialPortFactory& factory, Clock& clock,
                                      const std::vector<std::string>& candidates);
std::vector<std::string> serial_ports(SerialPortFactory& factory, Clock& clock);

// The station's lister: serial_ports over this platform's candidates. The factory and the
// clock must outlive the lister.
PortLister system_port_lister(SerialPortFactory& factory, Clock& clock);

}  // namespace halvik
