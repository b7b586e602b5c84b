#pragma once
// Where the programs that tests start were built: HALVIK_BUILD_DIR (set by ctest), or else the
// build directory of the running test program (<build>/tests/<program>).

#include <cstdlib>
#include <filesystem>

namespace halvik::testing {

inline std::filesystem::path build_directory() {
    if (const char* dir = std::getenv("HALVIK_BUILD_DIR"); dir && *dir) return dir;
    return std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path();
}

}  // namespace halvik::testing
