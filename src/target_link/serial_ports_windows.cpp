// Serial device names on Windows: COM1 to COM256.
#if defined(_WIN32) && !defined(__CYGWIN__)

#include "target_link/serial_ports.h"

namespace halvik {

std::vector<std::string> candidate_port_names() {
    std::vector<std::string> names;
    for (int i = 1; i <= 256; ++i) {
        names.push_back("COM" + std::to_string(i));
    }
    return names;
}

std::string permission_hint(const std::string& port) {
    return "No permission to open " + port + ": another program may be using it";
}

}  // namespace halvik

#endif
