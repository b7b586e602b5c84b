#pragma once
// A program of the build started as a child process for a test: its standard input a pipe the
// test writes lines to, its standard output and error a file the test reads, its environment
// the test's with some variables replaced. Killed when the object goes, unless it ended.

#include <sys/types.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace halvik::testing {

// The build folder ($HALVIK_BUILD_DIR, else the one above the test program).
std::filesystem::path build_dir();

class ChildProcess {
  public:
    ChildProcess(const std::filesystem::path& exe, const std::vector<std::string>& args,
                 const std::map<std::string, std::string>& env,
                 const std::filesystem::path& output);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool started() const { return pid_ > 0; }
    pid_t pid() const { return pid_; }
    // Writes one line (a line feed is added) to its standard input.
    void say(const std::string& line);
    // Closes its standard input: the end of its input.
    void close_input();
    std::string output() const;
    // Waits up to `seconds` for it to end; its exit status, or -1 when it did not end.
    int wait(double seconds);
    void kill_now();

  private:
    pid_t pid_ = -1;
    int input_ = -1;
    std::filesystem::path output_;
    bool reaped_ = false;
};

// Polls until the condition holds or the time runs out.
template <class Condition>
bool within(double seconds, Condition condition);

}  // namespace halvik::testing

#include <chrono>
#include <thread>

template <class Condition>
bool halvik::testing::within(double seconds, Condition condition) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
}
