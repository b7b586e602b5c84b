// The data directory on Linux and other Unix systems: the XDG data home.
#ifndef _WIN32

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

#include "core/data_dir.h"

namespace halvik {

std::filesystem::path data_dir_location() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg != nullptr && *xdg != '\0') {
        return std::filesystem::path(xdg) / "Scoring";
    }
    const char* home = std::getenv("HOME");
    if (home == nullptr || *home == '\0') {
        const passwd* entry = ::getpwuid(::getuid());
        home = entry != nullptr ? entry->pw_dir : ".";
    }
    return std::filesystem::path(home) / ".local" / "share" / "Scoring";
}

}  // namespace halvik

#endif
