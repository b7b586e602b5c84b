// Platforms without known serial device names.
#if !defined(__linux__) && !defined(__CYGWIN__) && !defined(__APPLE__) && !defined(_WIN32)

#include "target_link/serial_ports.h"

namespace halvik {

std::vector<std::string> candidate_port_names() {
    throw UnsupportedPlatformError("Unsupported platform");
}

std::string permission_hint(const std::string& port) {
    return "No permission to open " + port;
}

}  // namespace halvik

#endif
