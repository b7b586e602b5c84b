#pragma once
// The files a session leaves behind: the backup text file rewritten after every counted shot,
// and the array archives (the autosave "shot_data.npz" and saved sessions).

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "session/npz_writer.h"

namespace halvik {

class Session;
class Settings_data;

inline constexpr const char* kAutosaveFileName = "shot_data.npz";
inline constexpr const char* kDefaultBackupFile = "./halvik_backup.txt";

// The whole backup file: date, discipline, shooter, total line, an empty line, one line per
// counted score.
std::string backup_text(const Session& session, const std::string& shooter_name);
// The setting `backupfile` (the default when empty); a relative name lies in the data directory.
std::filesystem::path backup_path(const Settings_data& settings);

// Writes to a temporary name beside `path` and renames it over `path`, so a crash never leaves a
// half-written file. Throws std::runtime_error with the reason.
void write_text_atomically(const std::filesystem::path& path, const std::string& text);

// The eight arrays in the order they are written: shots, raw, timestamps, discipline, scores,
// name, temp, date.
std::vector<std::pair<std::string, NpyArray>> session_archive(
    const Session& session, int discipline_code, const std::string& shooter_name,
    const std::vector<double>& timestamps);
void write_session_archive(const std::filesystem::path& path,
                           const std::vector<std::pair<std::string, NpyArray>>& members);

}  // namespace halvik
