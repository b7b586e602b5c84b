// The history file against SIGKILL: a writer of whole sessions is killed at random moments,
// twenty times, over the same file. After every kill the file opens, passes SQLite's integrity
// check, and every session in it has exactly the shots it was written with: a session is in
// whole or not at all.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <thread>

#include "history/history_database.h"
#include "sqlite/sqlite_connection.h"
#include "support/built_executable.h"
#include "support/eventually.h"
#include "support/kill_drill.h"
#include "support/temp_data_dir.h"

namespace halvik::testing {
namespace {

std::filesystem::path drill_executable() {
    return built_executable("tests/history-kill-drill");
}

bool says_ready(const std::filesystem::path& output) {
    std::ifstream in(output);
    std::string line;
    return std::getline(in, line) && line == "ready";
}

TEST(HistoryKill, a_writer_killed_at_random_moments_leaves_a_readable_file_of_whole_sessions) {
    TempDataDir dir;
    const auto file = dir.root() / "history.sqlite";
    std::mt19937 random(20270104);
    std::uniform_int_distribution<int> delay_ms(0, 40);
    std::size_t sessions_before = 0;
    for (unsigned round = 0; round < 20; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const auto output = dir.root() / "drill.out";
        const pid_t pid = spawn_kill_drill(drill_executable(), file, round, output);
        ASSERT_GT(pid, 0) << "cannot start " << drill_executable();
        eventually([&] { return says_ready(output); }, std::chrono::seconds(20));
        std::this_thread::sleep_for(std::chrono::milliseconds(delay_ms(random)));
        const bool killed = killed_outright(pid);
        ASSERT_TRUE(says_ready(output)) << "the drill never wrote a session";
        ASSERT_TRUE(killed);

        {
            SqliteConnection raw(file);
            SqliteStatement check = raw.prepare("PRAGMA integrity_check");
            ASSERT_TRUE(check.step());
            EXPECT_EQ(check.text(0), "ok");
        }
        HistoryDatabase db(file);
        const auto sessions = db.sessions();
        EXPECT_GT(sessions.size(), sessions_before);  // this round's first session is there
        sessions_before = sessions.size();
        for (const HistorySession& s : sessions) {
            const auto shots = db.shots(s.id);
            ASSERT_EQ(static_cast<int>(shots.size()), s.shots_counted) << s.key;
            for (std::size_t n = 0; n < shots.size(); ++n) {
                ASSERT_EQ(shots[n].seq, static_cast<int>(n) + 1) << s.key;
            }
        }
    }
}

}  // namespace
}  // namespace halvik::testing
