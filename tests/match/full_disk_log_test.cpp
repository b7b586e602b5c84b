// The match log on a full data folder: every shot is still scored and the failure is told
// once per session as what it is.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "match_scenario_fixture.h"
#include "support/console_capture.h"
#include "support/file_text.h"
#include "support/full_disk.h"

namespace halvik::testing {
namespace {

TEST(MatchLogOnAFullDisk, shots_are_scored_and_the_failed_log_is_told_once_per_session) {
    MatchScenario station;
    FullDisk disk(station.data.data_dir());
    if (!disk.mounted()) GTEST_SKIP() << disk.why_not();
    disk.fill();
    std::vector<std::string> shown;
    station.main.write_failures.set_show([&](const std::string& text) { shown.push_back(text); });
    ConsoleCapture console;
    station.main.status = AppStatus::PRACTISE;
    station.open(station.reopen_with);

    station.shot(9.5, -1);
    station.shot(8.0, 2);

    EXPECT_EQ(station.counted(), 2);
    EXPECT_EQ(station.session().all_shots.size(), 2u);
    EXPECT_FALSE(console.contains("Cannot detect shot"));
    EXPECT_NE(station.view().status_text, "Cannot detect shot");
    EXPECT_EQ(std::count(shown.begin(), shown.end(), "Cannot write the match log"), 1);
    EXPECT_EQ(std::count(shown.begin(), shown.end(), "Cannot write the backup file"), 1);
    const auto log = station.match().log().path();
    EXPECT_EQ(file_text(log), "");

    // A new window is a new session: the failure is told again.
    station.open(station.reopen_with);
    station.shot(9.0, 0);
    EXPECT_EQ(std::count(shown.begin(), shown.end(), "Cannot write the match log"), 2);
}

}  // namespace
}  // namespace halvik::testing
