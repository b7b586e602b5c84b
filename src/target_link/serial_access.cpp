/*
 * Decides from plain numbers, without asking the system, whether joining the serial group would
 * open a device to a user.
 */
#include "target_link/serial_access.h"

#include <algorithm>

namespace halvik {
namespace {

constexpr unsigned kOwnerReadWrite = 0600;
constexpr unsigned kGroupReadWrite = 0060;
constexpr unsigned kOthersReadWrite = 0006;

// All the bits must be set: 0640 has group reading only, so it fails against 0060.
bool has(unsigned mode, unsigned bits) {
    return (mode & bits) == bits;
}

}  // namespace

bool group_would_grant(const DeviceAccess& device, const UserAccess& user, unsigned serial_group) {
    if (user.user == 0 || device.group != serial_group) {
        return false;  // root opens anything; another group is not ours to advise on
    }
    const bool member =
        std::find(user.groups.begin(), user.groups.end(), serial_group) != user.groups.end();
    // With mode 0660 and owner root, a non-member gets true; with 0666 access exists already, so
    // the answer is false.
    const bool allowed_already = member || has(device.mode, kOthersReadWrite) ||
                                 (device.owner == user.user && has(device.mode, kOwnerReadWrite));
    return !allowed_already && has(device.mode, kGroupReadWrite);
}

}  // namespace halvik
