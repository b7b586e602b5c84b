/*
 * The platform's lookup chooses the path; a directory that cannot be created throws before
 * anything is printed.
 */
#include "core/data_dir.h"

#include "core/console.h"

namespace halvik {

std::filesystem::path prepare_data_dir() {
    const auto dir = data_dir_location();
    std::filesystem::create_directories(dir);
    console::printf("Data dir: %s", dir.string().c_str());
    return dir;
}

}  // namespace halvik
