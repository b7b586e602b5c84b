/*
 * Checks both sources of the data directory, a filled XDG_DATA_HOME and the fallback under the
 * home folder, by changing the process environment.
 */
#include "core/data_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "support/console_capture.h"
#include "support/temp_data_dir.h"

namespace halvik {
namespace {

TEST(DataDir, follows_xdg_data_home_and_is_created_with_its_parents) {
    testing::TempDataDir temp;
    // Nothing in this test creates these folders, so the checks below cover making the missing
    // parents too.
    const auto xdg = temp.root() / "deep" / "er";
    ::setenv("XDG_DATA_HOME", xdg.c_str(), 1);
    testing::ConsoleCapture console;

    const auto dir = prepare_data_dir();

    EXPECT_EQ(dir, xdg / "Scoring");
    EXPECT_TRUE(std::filesystem::is_directory(dir));
    EXPECT_TRUE(console.contains("Data dir: " + dir.string()));
}

TEST(DataDir, defaults_to_local_share_under_home) {
    testing::TempDataDir temp;
    // An empty variable must count as unset; taken literally it would give the relative path
    // Scoring.
    for (const char* unset_or_empty : {"unset", "empty"}) {
        SCOPED_TRACE(unset_or_empty);
        if (std::string(unset_or_empty) == "unset") {
            ::unsetenv("XDG_DATA_HOME");
        } else {
            ::setenv("XDG_DATA_HOME", "", 1);
        }
        EXPECT_EQ(data_dir_location(), temp.root() / "home" / ".local" / "share" / "Scoring");
    }
}

}  // namespace
}  // namespace halvik
