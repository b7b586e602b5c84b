/*
 * Turns a session into its two stored forms, a plain text backup and a list of named numpy arrays,
 * and writes them. Building is kept apart from writing: backup_text and session_archive read the
 * session and return the content, and the write functions take that content with a path. The text
 * goes through a temporary file and a rename, while the arrays are passed to write_npz with the
 * path as given.
 */
#include "session/session_files.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <stdexcept>

#include "core/settings_data.h"
#include "session/score_rules.h"
#include "session/session.h"

namespace halvik {
namespace {

// Rows of a list as numpy keeps them: none an empty vector, one row a plain vector, more a
// matrix.
template <typename Row>
std::vector<std::size_t> rows_shape(const std::vector<Row>& rows) {
    // The width comes from the row type, and the shape must multiply out to the flattened value
    // count: 3 rows of 4 give {3, 4} for 12 values, a single row gives {4}.
    const std::size_t width = std::tuple_size_v<Row>;
    if (rows.empty()) return {0};
    if (rows.size() == 1) return {width};
    return {rows.size(), width};
}

}  // namespace

std::string backup_text(const Session& session, const std::string& shooter_name) {
    std::string text = session.date + "\n" + session.discipline + "\n" + shooter_name + "\n";
    char total[64];
    if (session.decimals) {
        std::snprintf(total, sizeof total, "Total score:%.1f", session.total_score);
    } else {
        // The cast drops any fraction, so a total of 95 with 3 inner tens reads "95-3X".
        std::snprintf(total, sizeof total, "%lld-%dX", static_cast<long long>(session.total_score),
                      session.inner_tens);
    }
    text += std::string(total) + "\n\n";
    const auto& inner = session.inner_ten_list;
    for (std::size_t place = 0; place < session.all_shots.size(); ++place) {
        // inner_ten_list holds shot numbers counted from 1, so the score at index 4 is looked up
        // as 5. The "X" replaces the score in whole-ring mode only; with decimals the score itself
        // is written.
        const int number = static_cast<int>(place) + 1;
        if (!session.decimals && std::find(inner.begin(), inner.end(), number) != inner.end()) {
            text += "X\n";
        } else {
            text += counted_score_text(session.all_shots[place], session.decimals) + "\n";
        }
    }
    return text;
}

std::filesystem::path backup_path(const Settings_data& settings) {
    const std::filesystem::path name =
        settings.backupfile.empty() ? kDefaultBackupFile : settings.backupfile;
    if (name.is_absolute()) {
        return name;
    }
    // Normalising is purely textual and removes the "./" of the default name: in /data it becomes
    // /data/halvik_backup.txt.
    return (settings.data_dir() / name).lexically_normal();
}

void write_text_atomically(const std::filesystem::path& path, const std::string& text) {
    // The suffix is added to the full path, so both names share a directory and the rename need
    // not cross file systems.
    const std::filesystem::path temporary = path.string() + ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (!out) {
            throw std::runtime_error("cannot open " + temporary.string());
        }
        out << text;
        // Flushed before the check, because an error that first shows when the destructor closes
        // the stream could not be reported.
        out.flush();
        if (!out) {
            throw std::runtime_error("cannot write " + temporary.string());
        }
    }
    std::error_code error;
    // The stream is closed by now, as its scope has ended; Windows may refuse to rename a file
    // that is still open.
    std::filesystem::rename(temporary, path, error);
    if (error) {
        throw std::runtime_error("cannot replace " + path.string() + ": " + error.message());
    }
}

std::vector<std::pair<std::string, NpyArray>> session_archive(
    const Session& session, int discipline_code, const std::string& shooter_name,
    const std::vector<double>& timestamps) {
    // Rows are laid end to end, and rows_shape later tells the reader where each one starts.
    std::vector<double> shots;
    for (const auto& row : session.shots) {
        shots.insert(shots.end(), row.begin(), row.end());
    }
    std::vector<std::int64_t> raw;
    for (const auto& row : session.raw) {
        raw.insert(raw.end(), row.begin(), row.end());
    }
    const std::vector<std::int64_t> temp(session.temp_adc.begin(), session.temp_adc.end());
    std::vector<double> covariance;
    for (const auto& row : session.shot_covariances) {
        covariance.insert(covariance.end(), row.begin(), row.end());
    }
    // Each length comes from its own container: a miss has a score but no position, so "scores"
    // can be longer than "shots".
    return {
        {"shots", npy_float64(shots, rows_shape(session.shots))},
        {"raw", npy_int64(raw, rows_shape(session.raw))},
        {"timestamps", npy_float64(timestamps, {timestamps.size()})},
        {"discipline", npy_int64({discipline_code}, {1})},
        {"scores", npy_float64(session.all_shots, {session.all_shots.size()})},
        {"name", npy_text(shooter_name)},
        {"temp", npy_int64(temp, {temp.size()})},
        {"date", npy_text(session.date)},
        {"covariance", npy_float64(covariance, rows_shape(session.shot_covariances))},
    };
}

void write_session_archive(const std::filesystem::path& path,
                           const std::vector<std::pair<std::string, NpyArray>>& members) {
    write_npz(path, members);
}

}  // namespace halvik
