#pragma once
// A program of this build, found from HALVIK_BUILD_DIR (set by ctest) or else from the test
// executable's place in the build tree.

#include <filesystem>

namespace halvik::testing {

// `relative` below the build directory, e.g. "tools/target-sim/halvik-target-sim".
std::filesystem::path built_executable(const std::filesystem::path& relative);

}  // namespace halvik::testing
