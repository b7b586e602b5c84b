/*
 * Builds a randomly named directory tree, points the two environment variables into it, and puts
 * the old values back on destruction. The environment belongs to the whole process, so the object
 * must outlive the code that reads the variables.
 */
#include "support/temp_data_dir.h"

#include <cstdlib>
#include <random>
#include <system_error>

namespace halvik::testing {

TempDataDir::TempDataDir() {
    std::random_device rd;
    root_ = std::filesystem::temp_directory_path() / ("halvik-test-" + std::to_string(rd()));
    std::filesystem::create_directories(root_ / "xdg" / "Scoring");
    std::filesystem::create_directories(root_ / "home");
    // Copied into a string before setenv, which may invalidate the pointer. The flag tells an
    // unset variable from an empty one.
    if (const char* x = std::getenv("XDG_DATA_HOME")) {
        had_xdg_ = true;
        old_xdg_ = x;
    }
    if (const char* h = std::getenv("HOME")) {
        had_home_ = true;
        old_home_ = h;
    }
    ::setenv("XDG_DATA_HOME", (root_ / "xdg").c_str(), 1);
    ::setenv("HOME", (root_ / "home").c_str(), 1);
}

TempDataDir::~TempDataDir() {
    if (had_xdg_) {
        ::setenv("XDG_DATA_HOME", old_xdg_.c_str(), 1);
    } else {
        ::unsetenv("XDG_DATA_HOME");
    }
    if (had_home_) {
        ::setenv("HOME", old_home_.c_str(), 1);
    } else {
        ::unsetenv("HOME");
    }
    // With an error code, a failed removal does not throw out of the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
}

}  // namespace halvik::testing
