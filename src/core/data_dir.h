#pragma once
// The per-user data directory: $XDG_DATA_HOME/Scoring (default ~/.local/share/Scoring) on
// Linux, %LOCALAPPDATA%/Halvik-Jorvel/Scoring on Windows.

#include <filesystem>

namespace halvik {

// Computes the directory, creates it with its parents and prints "Data dir: %s".
std::filesystem::path prepare_data_dir();

// The lookup alone, without creating anything.
std::filesystem::path data_dir_location();

}  // namespace halvik
