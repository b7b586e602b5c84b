#pragma once
// A child process started inside a network namespace (by setns in the forked child), with its
// own arguments and environment additions, its standard output and error appended to a file
// and, when asked for, a pipe on its standard input. It can be killed and started again with
// the same command; the destructor stops it.

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace halvik::testing {

struct LaunchPlan {
    std::string netns;              // a name under /run/netns; empty: the test's own namespace
    std::vector<std::string> argv;  // argv[0] is the executable's path
    std::vector<std::pair<std::string, std::string>> environment;  // added to the test's own
    std::filesystem::path output;  // standard output and error, appended
    bool with_input = false;       // a pipe on standard input, written by write_input
};

class NamespacedProcess {
  public:
    explicit NamespacedProcess(LaunchPlan plan);
    ~NamespacedProcess();
    NamespacedProcess(const NamespacedProcess&) = delete;
    NamespacedProcess& operator=(const NamespacedProcess&) = delete;

    // Starts the command; throws std::runtime_error when it cannot be started or is running.
    void start();
    // Sends the signal and waits for the end (SIGKILL: at once).
    void kill(int signal);
    // SIGTERM, then SIGKILL if it has not ended within `grace`.
    void stop(std::chrono::milliseconds grace = std::chrono::seconds(5));
    void restart();
    bool running();
    pid_t pid() const { return pid_; }
    // How it ended the last time (a waitpid status); -1 while running or never started.
    int exit_status() const { return exit_status_; }

    // Waits up to `limit` for it to end by itself; whether it has ended.
    bool wait_for_end(std::chrono::milliseconds limit);

    // Writes the bytes to its standard input; false when there is no pipe or it is gone.
    bool write_input(const std::string& bytes);
    // Closes its standard input: the end of its input.
    void close_input();
    std::string output_text() const;
    const LaunchPlan& plan() const { return plan_; }

  private:
    bool reap(bool wait);

    LaunchPlan plan_;
    pid_t pid_ = -1;
    int input_fd_ = -1;
    int exit_status_ = -1;
};

}  // namespace halvik::testing
