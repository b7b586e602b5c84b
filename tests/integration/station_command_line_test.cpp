// The station's own command line, run as the program: the help names the unfinished-session
// option, and an answer it does not know ends the program with a usage error before any window.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <string>

#include "support/built_executable.h"

namespace halvik::testing {
namespace {

struct StationRun {
    int exit_code = -1;
    std::string output;  // standard output and error
};

StationRun run_station(const std::string& arguments) {
    const std::string command = "QT_QPA_PLATFORM=offscreen '" +
                                built_executable("src/app/halvik-scoring").string() + "' " +
                                arguments + " 2>&1 </dev/null";
    StationRun run;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) return run;
    std::array<char, 4096> buffer{};
    std::size_t n = 0;
    while ((n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
        run.output.append(buffer.data(), n);
    const int status = ::pclose(pipe);
    run.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

TEST(StationCommandLine, help_names_the_option_and_a_bad_answer_is_a_usage_error) {
    const StationRun help = run_station("--help");
    EXPECT_EQ(help.exit_code, 0);
    EXPECT_NE(help.output.find("--unfinished-session=ask|resume|archive|discard"),
              std::string::npos)
        << help.output;

    struct Case {
        const char* arguments;
        const char* said;
    };
    for (const Case c : {Case{"--unfinished-session=maybe", "not \"maybe\""},
                         Case{"--unfinished-session= --help", "not \"\""},
                         Case{"--unfinished-session", "not \"\""}}) {
        SCOPED_TRACE(c.arguments);
        const StationRun run = run_station(c.arguments);
        EXPECT_EQ(run.exit_code, 2);
        EXPECT_NE(run.output.find("--unfinished-session is ask, resume, archive or discard, " +
                                  std::string(c.said)),
                  std::string::npos)
            << run.output;
    }
}

}  // namespace
}  // namespace halvik::testing
