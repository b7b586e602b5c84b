// Systems where no group guards the serial ports (or none we know how to advise on).
#if !defined(__linux__)

#include "target_link/serial_access.h"

namespace halvik {

bool serial_group_missing(const std::vector<std::string>&) {
    return false;
}

}  // namespace halvik

#endif
