#pragma once
// A drill program for the SIGKILL tests: started with its standard output in a file, then
// killed outright at a moment the test picks.

#include <sys/types.h>

#include <filesystem>

namespace halvik::testing {

// Runs `program target seed` with its output in `output`; the process id, or -1.
pid_t spawn_kill_drill(const std::filesystem::path& program, const std::filesystem::path& target,
                       unsigned seed, const std::filesystem::path& output);

// Sends SIGKILL and reaps the process: true when that signal is what ended it.
bool killed_outright(pid_t pid);

}  // namespace halvik::testing
