// The virtual target as the demo starts it: the executable writes its path to a file, answers
// on the link name it was given, takes control commands on standard input, logs what it
// received and stops on "quit".

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <thread>

#include "link_fixture.h"
#include "protocol/commands.h"
#include "support/built_executable.h"

namespace halvik::testing {
namespace {

using namespace std::chrono_literals;

// Runs the built simulator as a child process and checks it from outside: options go in on the
// command line, commands through a pipe to its standard input, protocol bytes over the
// pseudo-terminal, and results come back in files and the exit status. The order of steps matters.
// The path file is awaited before the port is opened, and the log is read only after the process
// has ended.
std::filesystem::path sim_executable() {
    return built_executable("tools/target-sim/halvik-target-sim");
}

// A file that cannot be opened gives an empty string, so it shows up as a failed comparison in the
// test.
std::string file_text(const std::filesystem::path& file) {
    std::ifstream in(file);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

using SimExecutable = LinkOnPty;

TEST_F(SimExecutable, answers_on_its_link_and_obeys_its_standard_input) {
    const auto exe = sim_executable();
    ASSERT_TRUE(std::filesystem::exists(exe)) << exe;
    const auto link_path = dir.root() / "target";
    const auto path_file = dir.root() / "path.txt";
    const auto log_file = dir.root() / "sim.log";
    // popen in "w" mode pipes only standard input, so the child's standard output is sent away
    // here to keep it out of the test's own.
    const std::string command = exe.string() + " --version 1234 --link " + link_path.string() +
                                " --path-file " + path_file.string() + " --log " +
                                log_file.string() + " > /dev/null";
    FILE* control = popen(command.c_str(), "w");
    ASSERT_NE(control, nullptr);
    auto say = [&](const char* line) {
        std::fputs(line, control);
        // The pipe stream is buffered; without the flush the command would stay in this process
        // while the test waits for its effect.
        std::fflush(control);
    };

    ASSERT_TRUE(eventually([&] { return std::filesystem::exists(path_file); }, 10s));
    EXPECT_EQ(file_text(path_file), link_path.string() + "\n");
    auto port = factory.open(link_path.string(), PortSettings{});
    port->send(version_command());
    ASSERT_TRUE(eventually([&] { return port->bytes_waiting() >= 2; }));
    EXPECT_EQ(port->read(2), (Bytes{0xD2, 0x04}));  // 1234, low byte first

    say("shot 12.5 -30\n");
    // Nothing is read between the two waits, so the bytes add up: 10 for one frame, 20 with one
    // more.
    EXPECT_TRUE(eventually([&] { return port->bytes_waiting() == 10; }));
    say("late\n");
    EXPECT_TRUE(eventually([&] { return port->bytes_waiting() == 20; }));

    say("quit\n");
    // pclose waits for the child to end, which the log and link checks below rely on.
    const int status = pclose(control);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    const std::string log = file_text(log_file);
    EXPECT_NE(log.find("received g"), std::string::npos) << log;
    EXPECT_NE(log.find("shot at 12.50 -30.00"), std::string::npos) << log;
    EXPECT_FALSE(std::filesystem::exists(link_path));  // the device is gone with it
}

TEST_F(SimExecutable, refuses_an_unknown_option) {
    const auto exe = sim_executable();
    ASSERT_TRUE(std::filesystem::exists(exe)) << exe;
    const std::string command = exe.string() + " --frobnicate 2> /dev/null";
    // The result is a wait status, not the exit code itself. A shell reports 127 for a command it
    // cannot find, so 2 must come from the program.
    const int status = std::system(command.c_str());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 2) << status;
}

}  // namespace
}  // namespace halvik::testing
