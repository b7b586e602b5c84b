// The data directory on Windows: the local application-data folder, author, application.
#ifdef _WIN32

#include <cstdlib>

#include "core/data_dir.h"

namespace halvik {

std::filesystem::path data_dir_location() {
    const wchar_t* local = _wgetenv(L"LOCALAPPDATA");
    std::filesystem::path base =
        local != nullptr ? std::filesystem::path(local) : std::filesystem::current_path();
    return base / "Halvik-Jorvel" / "Scoring";
}

}  // namespace halvik

#endif
