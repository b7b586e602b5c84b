// The serial group on Linux: dialout owns the serial devices.
#if defined(__linux__)

#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

#include "target_link/serial_access.h"

namespace halvik {
namespace {

// Uses the effective ids, which the kernel checks on opening. The effective group is added
// separately because getgroups may leave it out; a duplicate does no harm to the later search.
UserAccess running_user() {
    UserAccess user;
    user.user = ::geteuid();
    user.groups.push_back(::getegid());
    // A size of 0 only asks for the count.
    const int count = ::getgroups(0, nullptr);
    if (count > 0) {
        std::vector<gid_t> groups(static_cast<std::size_t>(count));
        // On failure this is -1, and the loop adds nothing.
        const int got = ::getgroups(count, groups.data());
        for (int i = 0; i < got; ++i) {
            user.groups.push_back(groups[static_cast<std::size_t>(i)]);
        }
    }
    return user;
}

}  // namespace

bool serial_group_missing(const std::vector<std::string>& candidates) {
    const group* dialout = ::getgrnam("dialout");
    if (dialout == nullptr) {
        return false;
    }
    const UserAccess user = running_user();
    for (const auto& name : candidates) {
        struct stat info {};
        // Names that are missing or are no character device say nothing about permissions.
        if (::stat(name.c_str(), &info) != 0 || !S_ISCHR(info.st_mode)) {
            continue;
        }
        // The mask strips the file type: 020660 becomes 0660.
        const DeviceAccess device{info.st_uid, info.st_gid, info.st_mode & 07777u};
        if (group_would_grant(device, user, dialout->gr_gid)) {
            return true;
        }
    }
    return false;
}

}  // namespace halvik

#endif
