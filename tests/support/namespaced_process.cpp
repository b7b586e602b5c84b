/*
 * Runs a command as a child process by fork and exec and follows it until it has been waited for.
 * start prepares arguments, environment and descriptors in the parent, forks, and leaves the rest
 * to become in the child. A positive pid_ means a child that has not been reaped yet; reap alone
 * resets it and records the exit status, and running, kill, stop and wait_for_end learn of an end
 * through it. input_fd_ is the write end of the child's input pipe, and it can outlive the child
 * until the next start, close_input or the destructor closes it.
 */
#include "support/namespaced_process.h"

#include <fcntl.h>
#include <pthread.h>
#include <sched.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <thread>

#include "support/eventually.h"

extern char** environ;

namespace halvik::testing {
namespace {

// Entries whose name is among the additions are dropped first and the additions appended, so
// PATH=/bin with the addition {PATH, /x} leaves a single PATH=/x.
std::vector<std::string> merged_environment(
    const std::vector<std::pair<std::string, std::string>>& additions) {
    std::vector<std::string> result;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string text = *entry;
        const std::string name = text.substr(0, text.find('='));
        bool replaced = false;
        for (const auto& [added, value] : additions) replaced = replaced || added == name;
        if (!replaced) result.push_back(text);
    }
    for (const auto& [name, value] : additions) result.push_back(name + "=" + value);
    return result;
}

// The pointers lead into the strings themselves, so texts must outlive the result and stay
// unchanged; the closing null is how execve finds the end.
std::vector<char*> pointers(std::vector<std::string>& texts) {
    std::vector<char*> result;
    for (auto& text : texts) result.push_back(text.data());
    result.push_back(nullptr);
    return result;
}

// In the forked child: only calls that are safe between fork and exec.
[[noreturn]] void become(pid_t parent, int netns_fd, int input_fd, int output_fd, char** argv,
                         char** envp) {
    // A test that is killed takes its children with it (its namespaces go at the next start).
    if (::prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || ::getppid() != parent) ::_exit(126);
    // This has to come before close_range, which closes netns_fd. A negative descriptor leaves the
    // child in the test's namespace.
    if (netns_fd >= 0 && ::setns(netns_fd, CLONE_NEWNET) != 0) ::_exit(126);
    // With /dev/null the child reads an immediate end of input and does not share the test's own.
    const int null_fd = input_fd >= 0 ? input_fd : ::open("/dev/null", O_RDONLY);
    // Copies made by dup2 do not inherit close-on-exec, so these three survive execve while the
    // originals go.
    if (::dup2(null_fd, STDIN_FILENO) < 0 || ::dup2(output_fd, STDOUT_FILENO) < 0 ||
        ::dup2(output_fd, STDERR_FILENO) < 0) {
        ::_exit(126);
    }
    // Nothing of the test's (other children's pipes, the master's sockets) leaks into it.
    ::close_range(3, ~0U, 0);
    ::execve(argv[0], argv, envp);
    ::_exit(127);
}

}  // namespace

NamespacedProcess::NamespacedProcess(LaunchPlan plan) : plan_(std::move(plan)) {}

NamespacedProcess::~NamespacedProcess() {
    if (pid_ > 0) stop(std::chrono::seconds(2));
    if (input_fd_ >= 0) ::close(input_fd_);
}

void NamespacedProcess::start() {
    // running() reaps a child that has already ended, so a start after a crash gets past this
    // check.
    if (pid_ > 0 && running()) throw std::runtime_error(plan_.argv.at(0) + " already runs");
    if (input_fd_ >= 0) ::close(input_fd_);
    input_fd_ = -1;
    // Everything that allocates happens before the fork, because another thread could hold the
    // allocator's lock at that moment. The copies also give execve the writable char pointers it
    // asks for.
    std::vector<std::string> args = plan_.argv;
    std::vector<std::string> env = merged_environment(plan_.environment);
    auto argv = pointers(args);
    auto envp = pointers(env);

    int netns_fd = -1;
    if (!plan_.netns.empty()) {
        const std::string path = "/run/netns/" + plan_.netns;
        netns_fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (netns_fd < 0)
            throw std::runtime_error("cannot open " + path + ": " + std::strerror(errno));
    }
    // Appending keeps the output of earlier runs when the command is started again.
    const int output_fd =
        ::open(plan_.output.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    int pipe_fds[2] = {-1, -1};
    if (output_fd < 0 || (plan_.with_input && ::pipe2(pipe_fds, O_CLOEXEC) != 0)) {
        // The text is taken before the closes below, which could change errno.
        const std::string why = std::strerror(errno);
        if (netns_fd >= 0) ::close(netns_fd);
        if (output_fd >= 0) ::close(output_fd);
        throw std::runtime_error("cannot start " + plan_.argv.at(0) + ": " + why);
    }
    // Taken before the fork: a child whose getppid() differs has already lost the test, and the
    // death signal would come too late for it.
    const pid_t parent = ::getpid();
    const pid_t child = ::fork();
    if (child == 0) become(parent, netns_fd, pipe_fds[0], output_fd, argv.data(), envp.data());
    const int fork_error = errno;
    if (netns_fd >= 0) ::close(netns_fd);
    ::close(output_fd);
    // With the parent's copy of the read end closed, a write after the child has gone fails and
    // does not just fill the pipe.
    if (pipe_fds[0] >= 0) ::close(pipe_fds[0]);
    if (child < 0) {
        if (pipe_fds[1] >= 0) ::close(pipe_fds[1]);
        throw std::runtime_error("fork: " + std::string(std::strerror(fork_error)));
    }
    pid_ = child;
    input_fd_ = pipe_fds[1];
    exit_status_ = -1;
}

// Returns true when no child is left to wait for. With wait false it only polls. If the child was
// already collected elsewhere (ECHILD), its status is unknown and becomes -1.
bool NamespacedProcess::reap(bool wait) {
    if (pid_ <= 0) return true;
    int status = 0;
    const pid_t ended = ::waitpid(pid_, &status, wait ? 0 : WNOHANG);
    if (ended == pid_ || (ended < 0 && errno == ECHILD)) {
        exit_status_ = ended == pid_ ? status : -1;
        pid_ = -1;
        return true;
    }
    return false;
}

bool NamespacedProcess::running() {
    return pid_ > 0 && !reap(false);
}

// Blocks until the child has ended, so the signal must be one that ends it. An unreaped child
// keeps its pid, so the signal cannot reach a later process with the same number.
void NamespacedProcess::kill(int signal) {
    if (pid_ <= 0) return;
    ::kill(pid_, signal);
    reap(true);
}

void NamespacedProcess::stop(std::chrono::milliseconds grace) {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    if (!eventually([&] { return reap(false); }, grace)) kill(SIGKILL);
}

// The child is polled before the clock is read, so even a zero limit notices one that has already
// ended. On false the child goes on running.
bool NamespacedProcess::wait_for_end(std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!reap(false)) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

void NamespacedProcess::restart() {
    stop();
    start();
}

bool NamespacedProcess::write_input(const std::string& bytes) {
    if (input_fd_ < 0) return false;
    // A child that is gone must not end the test with SIGPIPE: blocked here, and a pending
    // one taken back before the mask is restored.
    sigset_t pipe_signal;
    sigset_t previous;
    sigemptyset(&pipe_signal);
    sigaddset(&pipe_signal, SIGPIPE);
    ::pthread_sigmask(SIG_BLOCK, &pipe_signal, &previous);
    std::size_t written = 0;
    bool broken = false;
    while (written < bytes.size()) {
        // A pipe may take only part of the bytes, so the loop goes on from what was written; it
        // blocks while the pipe is full.
        const ssize_t n = ::write(input_fd_, bytes.data() + written, bytes.size() - written);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            broken = true;
            break;
        }
        written += static_cast<std::size_t>(n);
    }
    if (broken) {
        // The zero timeout makes the call return at once, even if the write failed without raising
        // a signal.
        const timespec none{0, 0};
        ::sigtimedwait(&pipe_signal, nullptr, &none);
    }
    ::pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    return !broken;
}

void NamespacedProcess::close_input() {
    if (input_fd_ >= 0) ::close(input_fd_);
    // Later write_input calls then return false, and the descriptor is not closed twice.
    input_fd_ = -1;
}

std::string NamespacedProcess::output_text() const {
    std::ifstream in(plan_.output, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace halvik::testing
