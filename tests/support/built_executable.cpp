/*
 * Joins a relative path to the build root: a non-empty HALVIK_BUILD_DIR, else the grandparent
 * directory of the running binary's resolved path.
 */
#include "support/built_executable.h"

#include <cstdlib>

namespace halvik::testing {

std::filesystem::path built_executable(const std::filesystem::path& relative) {
    std::filesystem::path build;
    if (const char* dir = std::getenv("HALVIK_BUILD_DIR"); dir && *dir) {
        build = dir;
    } else {
        build = std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path();
    }
    return build / relative;
}

}  // namespace halvik::testing
