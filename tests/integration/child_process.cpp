/*
 * Starts a program with posix_spawn and keeps hold of it until it is reaped. Lines go in through a
 * pipe, and both output streams land in one file that can be read while the child still runs. A
 * positive pid_ means a child not yet reaped and a non-negative input_ an open pipe end; both
 * return to -1 afterwards, so repeated waits, kills and closes do nothing.
 */
#include "child_process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

extern char** environ;

namespace halvik::testing {

std::filesystem::path build_dir() {
    if (const char* dir = std::getenv("HALVIK_BUILD_DIR"); dir && *dir) return dir;
    return std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path();
}

ChildProcess::ChildProcess(const std::filesystem::path& exe, const std::vector<std::string>& args,
                           const std::map<std::string, std::string>& env,
                           const std::filesystem::path& output)
    : output_(output) {
    int pipe_fds[2];
    // Close-on-exec keeps the write end out of the child; holding a copy itself, it would never
    // see the end of its input.
    if (pipe2(pipe_fds, O_CLOEXEC) != 0) return;
    std::vector<std::string> env_texts;
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string entry = *e;
        if (env.count(entry.substr(0, entry.find('='))) == 0) env_texts.push_back(entry);
    }
    for (const auto& [name, value] : env) env_texts.push_back(name + "=" + value);
    std::vector<char*> envp;
    // The pointers aim into env_texts, so they are taken only after its last push_back, which
    // could move the strings.
    for (std::string& e : env_texts) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::vector<std::string> arg_texts{exe.string()};
    arg_texts.insert(arg_texts.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : arg_texts) argv.push_back(a.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipe_fds[0], STDIN_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // Must follow the opening of the file: sharing one offset, the two streams do not overwrite
    // each other.
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    const int error = posix_spawn(&pid_, exe.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(pipe_fds[0]);
    input_ = pipe_fds[1];
    if (error != 0) pid_ = -1;
}

ChildProcess::~ChildProcess() {
    close_input();
    // A child still running after its input closed gets no real grace period; one that has ended
    // is just reaped.
    if (pid_ > 0 && wait(0) < 0) kill_now();
}

void ChildProcess::say(const std::string& line) {
    if (input_ < 0) return;
    const std::string text = line + "\n";
    // A child that ended leaves the pipe without a reader: the write fails, nothing more.
    signal(SIGPIPE, SIG_IGN);
    [[maybe_unused]] const auto written = write(input_, text.data(), text.size());
}

void ChildProcess::close_input() {
    if (input_ >= 0) close(input_);
    input_ = -1;
}

std::string ChildProcess::output() const {
    std::ifstream in(output_, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

int ChildProcess::wait(double seconds) {
    if (pid_ <= 0) return -1;
    int status = 0;
    const bool ended = within(seconds, [&] { return waitpid(pid_, &status, WNOHANG) == pid_; });
    if (!ended) return -1;
    reaped_ = true;
    const pid_t pid = pid_;
    pid_ = -1;
    (void)pid;
    return status;
}

void ChildProcess::kill_now() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    int status = 0;
    // Reaps the killed child, which would otherwise stay behind as a zombie.
    waitpid(pid_, &status, 0);
    pid_ = -1;
}

}  // namespace halvik::testing
