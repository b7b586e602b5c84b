// Serial device names on Linux (and Cygwin): /dev/tty followed by a letter.
#if defined(__linux__) || defined(__CYGWIN__)

#include "target_link/serial_access.h"
#include "target_link/serial_ports.h"

namespace halvik {

std::vector<std::string> candidate_port_names() {
    return devices_in("/dev", is_linux_tty_name);
}

std::string permission_hint(const std::string& port) {
    return "No permission to open " + port + ": " + kSerialGroupAdvice;
}

}  // namespace halvik

#endif
