// halvik-range keeps its results where --database says: a PostgreSQL database given by its URI.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "postgres_server.h"
#include "support/temp_data_dir.h"

namespace halvik::range {
namespace {

// Finds the built program under the build directory named in the environment, or under the current
// directory when the variable is unset or empty.
std::filesystem::path range_program() {
    const char* dir = std::getenv("HALVIK_BUILD_DIR");
    return std::filesystem::path(dir != nullptr && *dir != '\0' ? dir : ".") / "tools" / "range" /
           "halvik-range";
}

// Runs the real program on a two-line script that opens an event and quits, and returns its exit
// code, or -1 when it did not exit normally, for example when a signal ended it.
int run_range(const halvik::testing::TempDataDir& dir, const std::string& database) {
    const auto script = dir.root() / "script.txt";
    // The unnamed stream is closed at the end of this statement, so the script is complete on disk
    // before the program starts.
    std::ofstream(script) << "event Club night\nquit\n";
    // The single quotes keep the shell from acting on the & and ? of a database URI.
    const std::string command =
        range_program().string() + " --headless --master-port 0 --data-dir '" +
        (dir.root() / "data").string() + "' --script '" + script.string() + "' --database '" +
        database + "' >'" + (dir.root() / "output.txt").string() + "' 2>&1 </dev/null";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(RangeProgramDatabase, the_events_go_to_the_postgresql_database_named) {
    std::string why;
    auto* server = testing::PostgresServer::shared(why);
    if (server == nullptr) GTEST_SKIP() << "PostgreSQL cannot run here: " << why;
    ASSERT_TRUE(std::filesystem::exists(range_program())) << range_program();
    halvik::testing::TempDataDir dir;
    // The URI must already have a query part, because a further parameter is appended to it with
    // &.
    const std::string uri = server->fresh_database();
    // The server trusts its socket and ignores the password; the program never prints it.
    ASSERT_EQ(run_range(dir, uri + "&password=hunter2"), 0);
    std::ifstream in(dir.root() / "output.txt");
    const std::string output((std::istreambuf_iterator<char>(in)),
                             std::istreambuf_iterator<char>());
    EXPECT_NE(output.find("results in postgresql:///"), std::string::npos) << output;
    EXPECT_EQ(output.find("hunter2"), std::string::npos) << output;
    EXPECT_EQ(server->query(uri, "SELECT name FROM events"), "Club night");
    // Naming a database replaces the default store; no SQLite file may appear beside it.
    EXPECT_FALSE(std::filesystem::exists(dir.root() / "data" / "results.sqlite"));
}

TEST(RangeProgramDatabase, a_database_that_is_not_postgresql_is_refused) {
    ASSERT_TRUE(std::filesystem::exists(range_program())) << range_program();
    halvik::testing::TempDataDir dir;
    EXPECT_EQ(run_range(dir, "sqlite:results.db"), 1);
}

}  // namespace
}  // namespace halvik::range
