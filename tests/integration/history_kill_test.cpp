// The history file against SIGKILL: a writer of whole sessions is killed at random moments,
// twenty times, over the same file. After every kill the file opens, passes SQLite's integrity
// check, and every session in it has exactly the shots it was written with: a session is in
// whole or not at all.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <thread>

#include "history/history_database.h"
#include "history/sqlite_connection.h"
#include "support/eventually.h"
#include "support/temp_data_dir.h"

extern char** environ;

namespace halvik::testing {
namespace {

std::filesystem::path drill_executable() {
    std::filesystem::path build;
    if (const char* dir = std::getenv("HALVIK_BUILD_DIR"); dir && *dir) {
        build = dir;
    } else {
        build = std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path();
    }
    return build / "tests" / "history-kill-drill";
}

pid_t spawn_drill(const std::filesystem::path& file, unsigned seed,
                  const std::filesystem::path& output) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const std::string exe = drill_executable().string();
    const std::string path = file.string();
    const std::string seed_text = std::to_string(seed);
    char* argv[] = {const_cast<char*>(exe.c_str()), const_cast<char*>(path.c_str()),
                    const_cast<char*>(seed_text.c_str()), nullptr};
    pid_t pid = -1;
    const int error = posix_spawn(&pid, exe.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    return error == 0 ? pid : -1;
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
        const pid_t pid = spawn_drill(file, round, output);
        ASSERT_GT(pid, 0) << "cannot start " << drill_executable();
        eventually([&] { return says_ready(output); }, std::chrono::seconds(20));
        std::this_thread::sleep_for(std::chrono::milliseconds(delay_ms(random)));
        kill(pid, SIGKILL);
        int status = 0;
        waitpid(pid, &status, 0);
        ASSERT_TRUE(says_ready(output)) << "the drill never wrote a session";
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);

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
