#pragma once
// Whether the user lacks the group that may open the serial ports (on Linux: dialout), so that
// the main window can say how to fix it when no target is found.

#include <string>
#include <vector>

namespace halvik {

// The advice of the main window; the package's installation prints it too.
inline constexpr const char* kSerialGroupAdvice =
    "add yourself to the dialout group: sudo adduser $USER dialout, then log in again";

// A device's owner, group and permission bits (as in stat), and the user asking.
struct DeviceAccess {
    unsigned owner = 0;
    unsigned group = 0;
    unsigned mode = 0;
};
struct UserAccess {
    unsigned user = 0;
    std::vector<unsigned> groups;  // the groups of the running process
};

// True when the device refuses the user reading and writing, and membership of serial_group
// would let the user in.
bool group_would_grant(const DeviceAccess& device, const UserAccess& user, unsigned serial_group);

// True when some of the candidate ports refuses the running user for want of the serial group.
// False on systems without such a group.
bool serial_group_missing(const std::vector<std::string>& candidates);

}  // namespace halvik
