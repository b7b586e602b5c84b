// Serial device names on macOS: /dev/tty.*
#if defined(__APPLE__)

#include "target_link/serial_ports.h"

namespace halvik {

std::vector<std::string> candidate_port_names() {
    return devices_in("/dev", is_macos_tty_name);
}

std::string permission_hint(const std::string& port) {
    return "No permission to open " + port;
}

}  // namespace halvik

#endif
