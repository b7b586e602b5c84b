/*
 * Starts a child process with posix_spawn and later ends it with SIGKILL; the pid from the first
 * function goes to the second, once, since that call also reaps the child.
 */
#include "support/kill_drill.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

extern char** environ;

namespace halvik::testing {

pid_t spawn_kill_drill(const std::filesystem::path& program, const std::filesystem::path& target,
                       unsigned seed, const std::filesystem::path& output) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const std::string exe = program.string();
    const std::string argument = target.string();
    const std::string seed_text = std::to_string(seed);
    char* argv[] = {const_cast<char*>(exe.c_str()), const_cast<char*>(argument.c_str()),
                    const_cast<char*>(seed_text.c_str()), nullptr};
    pid_t pid = -1;
    const int error = posix_spawn(&pid, exe.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawn reports failure through its return value, not errno.
    return error == 0 ? pid : -1;
}

bool killed_outright(pid_t pid) {
    if (::kill(pid, SIGKILL) != 0) return false;
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid) return false;
    // An unreaped child that already exited still accepts the signal, so only the wait status
    // tells a kill from a normal exit, which gives false.
    return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

}  // namespace halvik::testing
